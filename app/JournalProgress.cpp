#include "JournalProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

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
    std::atomic<int> percent{0};
    std::optional<RestoredRace> restored;
    std::exception_ptr failed;
    QEventLoop loop;
    std::thread replay([&] {
        try {
            restored = restoredRace(text, path, bootId, [&](int p) { percent = p; });
        } catch (...) {
            failed = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &bar, [&] { bar.setValue(percent); });
    tick.start(50);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    replay.join();
    if (failed)
        std::rethrow_exception(failed);
    return restored;
}
