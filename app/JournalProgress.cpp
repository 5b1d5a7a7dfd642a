#include "JournalProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

std::optional<RestoredRace> restoreShowingProgress(QWidget* parent, const QByteArray& text,
                                                   const QString& path, const QString& bootId) {
    QProgressDialog bar(QStringLiteral("Das Rennjournal wird gelesen …"), QString(), 0, 100,
                        parent);
    bar.setObjectName(QStringLiteral("JournalProgress"));
    bar.setWindowTitle(QStringLiteral("Talfix"));
    bar.setWindowModality(Qt::WindowModal);
    bar.setCancelButton(nullptr); // half a journal is no race
    bar.setMinimumDuration(400);
    bar.setValue(0);
    // Read here, in the window's thread, a percent at a time: between them the
    // window is painted and the bar moves.
    return restoredRace(text, path, bootId, [&bar](int percent) {
        bar.setValue(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}
