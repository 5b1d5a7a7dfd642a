#pragma once

#include <QString>
#include <QtGlobal>
#include <thread>

// Raises the calling thread to real-time priority where the system allows it
// (SCHED_FIFO; else RealtimeKit, the desktop's service for it; else the
// lowest nice value the user may take; on Windows time-critical), so that a
// busy machine cannot keep it from running. Says what it got, as the status
// bar and the journal name it.
QString raiseThreadPriority();
// The calling thread's name, as ps, top or a debugger show it.
void nameThisThread(const char* name);
// The calling thread gives way to every other (nice 19, or the lowest priority).
void lowerThreadPriority();

// How long the calling thread has been awake: waiting for a processor while
// it could have run, and running, in nanoseconds, as the system counts it;
// -1 where it does not. Read before a sleep and after the stamp taken when
// it ends, the difference is how long after the wake-up the stamp was taken:
// the wait in the run queue and the way back from the kernel alike.
class ReadyTime {
public:
    ReadyTime();
    ~ReadyTime();
    ReadyTime(const ReadyTime&) = delete;
    ReadyTime& operator=(const ReadyTime&) = delete;
    qint64 ns() const;

private:
    int m_file = -1;
};

// Called first in main, before a thread or a regular expression: Qt's
// regular expressions then keep no stack of their own in each thread that
// used one. MinGW's runtime frees a thread's thread_local storage before
// their destructors run, so on Windows that stack was freed from freed
// memory when a thread that had made a file ended: a crash, or a hang at exit.
// The expressions are small; they need no JIT.
inline void keepThreadsFreeOfRegexStacks() {
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
}

// A signal (on Windows an empty asynchronous call) that does nothing but end
// a blocking call of the thread it is sent to (EINTR). Installed once,
// before the first wake.
void installWakeSignal();
void wakeThread(std::thread& thread);
