#include "JournalProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>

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
    // A thread of Qt's: the replay's race is a QObject.
    std::unique_ptr<QThread> replay(QThread::create([&] {
        try {
            restored = restoredRace(text, path, bootId, [&](int p) { percent = p; });
        } catch (...) {
            failed = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(replay.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &bar, [&] { bar.setValue(percent); });
    tick.start(50);
    replay->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    replay->wait();
    if (failed)
        std::rethrow_exception(failed);
    return restored;
}
