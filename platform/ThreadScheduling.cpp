#include "ThreadScheduling.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Above every ordinary thread, below the kernel's interrupt threads (50).
constexpr int kRealtimePriority = 20;
// RealtimeKit grants real time only to a process that limits it: an RT
// thread that runs 200 ms without sleeping is stopped by the kernel.
constexpr rlim_t kRealtimeLimitUs = 200000;

int wakeSignal() {
    return SIGRTMIN + 1;
}

bool schedFifo() {
    sched_param param{};
    param.sched_priority = kRealtimePriority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

bool realtimeKit() {
    static bool refused = false; // asked once per program: a missing service answers slowly
    if (refused)
        return false;
    const rlimit limit{kRealtimeLimitUs, kRealtimeLimitUs};
    QDBusConnection bus = QDBusConnection::systemBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.RealtimeKit1"),
        QStringLiteral("/org/freedesktop/RealtimeKit1"),
        QStringLiteral("org.freedesktop.RealtimeKit1"), QStringLiteral("MakeThreadRealtime"));
    call << quint64(gettid()) << quint32(kRealtimePriority);
    if (!bus.isConnected() || setrlimit(RLIMIT_RTTIME, &limit) != 0 ||
        bus.call(call, QDBus::Block, 1000).type() != QDBusMessage::ReplyMessage)
        refused = true;
    return !refused;
}

// The lowest nice value RLIMIT_NICE allows (20 - limit), if it is below the present one.
QString lowestNice() {
    rlimit limit{};
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, gettid());
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || errno != 0)
        return QStringLiteral("Priorität normal");
    const int lowest = limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - int(limit.rlim_cur);
    if (lowest < now && setpriority(PRIO_PROCESS, gettid(), std::max(lowest, -20)) == 0)
        return QStringLiteral("Priorität nice %1").arg(std::max(lowest, -20));
    return QStringLiteral("Priorität normal");
}

} // namespace

void nameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

void lowerThreadPriority() {
    setpriority(PRIO_PROCESS, gettid(), 19);
}

QString raiseThreadPriority() {
    if (schedFifo())
        return QStringLiteral("Echtzeit");
    if (realtimeKit())
        return QStringLiteral("Echtzeit (RealtimeKit)");
    return lowestNice();
}

ReadyTime::ReadyTime()
    : m_file(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}

ReadyTime::~ReadyTime() {
    if (m_file >= 0)
        ::close(m_file);
}

// The file's first two numbers: "<on the processor> <waiting to run> <time slices>".
qint64 ReadyTime::ns() const {
    char text[96];
    ssize_t n = -1;
    do
        n = m_file < 0 ? -1 : pread(m_file, text, sizeof text - 1, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return -1;
    text[n] = 0;
    long long running = 0, waiting = 0;
    return sscanf(text, "%lld %lld", &running, &waiting) == 2 ? running + waiting : -1;
}

void installWakeSignal() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the blocking call ends with EINTR
        return sigaction(wakeSignal(), &action, nullptr) == 0;
    }();
    Q_UNUSED(installed);
}

void wakeThread(std::thread& thread) {
    if (thread.joinable())
        pthread_kill(thread.native_handle(), wakeSignal());
}
