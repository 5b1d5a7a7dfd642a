#pragma once

#include "platform/Progress.h"

#include <QObject>
#include <QThreadPool>
#include <functional>

class QProgressBar;

// Files made from the race (exports, printing, the result list, the
// certificates) in a thread of their own, one after another, so that the
// window, its keys and the clock stay live while a long list is written.
// A job works on copies of what it needs: the race's lists are shared until
// the race changes them, so copying them costs nothing. The job's progress
// shows in `bar`; an error it throws comes back as the error box.
class LongWork : public QObject {
    Q_OBJECT
public:
    LongWork(QProgressBar* bar, QObject* parent);
    // Waits for the file being made: it is finished, not cut off.
    ~LongWork() override;

    // `job` runs in the work thread and returns the file it made (or
    // nothing); `done` then gets it in the window's thread. `what` names the
    // work in the status bar: "Ergebnisliste".
    void run(const QString& what, std::function<QString(const Progress&)> job,
             std::function<void(const QString&)> done = {});
    bool busy() const { return m_pending > 0; }
    void waitForDone();

private:
    void show(const QString& what, int percent);
    void finished(const QString& made, const QString& error,
                  const std::function<void(const QString&)>& done);

    QProgressBar* m_bar;
    QThreadPool m_pool;
    int m_pending = 0;
};
