// Publishing to the web on loopback, per kind of server: a booking until
// results.json on the server shows it (p50, p99 over 100 bookings, 200
// participants); the longest stall of the event loop of the thread that
// publishes (the window's), beside the same loop without publishing; the
// publishing thread's CPU time and the program's memory. The servers are the
// tests' own, started here.
#include "PublishServers.h"
#include "publish/Publisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// With 100 bookings, measure() reads the sorted latencies at index 50 for p50 and at index 99 for
// p99, so here the p99 is the slowest booking.
constexpr int kBookings = 100;
constexpr int kParticipants = 200;

Standings race(int booking) {
    Standings s;
    s.title = QStringLiteral("Seifenkistenrennen");
    // Tells one booking's standings from the next; measure() looks for exactly this text in
    // results.json.
    s.lastTime = QStringLiteral("Buchung %1").arg(booking);
    // The second time moves with the booking, between 40 and 58 seconds: participant 1 has
    // 00.42,12 at booking 1 and 00.43,12 at booking 2. So the rows change with each publish, not
    // just lastTime.
    for (int i = 1; i <= kParticipants; ++i)
        s.overall << Standing{QString::number(i),
                              QString::number(i),
                              QStringLiteral("Teilnehmerin %1").arg(i),
                              "A",
                              "SC Talheim",
                              "00.50,00",
                              QStringLiteral("00.%1,12").arg(40 + (i + booking) % 19),
                              "",
                              ""};
    return s;
}

// The event loop's longest gap while `work` runs it for `ms`.
qint64 longestStall(int ms, const std::function<void()>& tick = {}) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    // Gaps run from tick to tick: ticks at 10, 11 and 45 ms give 34. `last` is set before `tick`
    // is called, so the time `tick` takes counts in the next gap.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (tick)
            tick();
    });
    timer.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return longest;
}

// Takes the first thread whose name starts with `name`; -1 when no running thread matches.
double threadCpuSeconds(const QByteArray& name) {
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith(name))
            continue;
        QFile stat("/proc/self/task/" + task + "/stat");
        stat.open(QIODevice::ReadOnly);
        // The thread's name stands in parentheses and may hold spaces, so the fields are counted
        // from behind it. The rest starts with a space: f[0] is empty, f[1] the state, f[12] and
        // f[13] the clock ticks in user and kernel mode. At 100 ticks per second, 250 ticks are
        // 2.5 s.
        const QList<QByteArray> f = stat.readAll().split(')').value(1).split(' ');
        return (f.value(12).toDouble() + f.value(13).toDouble()) / sysconf(_SC_CLK_TCK);
    }
    return -1;
}

// `key` comes with its colon: "VmRSS:" on a line "VmRSS:   51200 kB" gives "51200 kB", unit
// included.
QByteArray status(const char* key) {
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed();
    return "?";
}

void measure(const char* kind, TestServer& server, PublishSettings settings) {
    // Stays alive until the result line is printed, as threadCpuSeconds() finds only threads that
    // still run.
    Publisher publisher;
    settings.spacingSeconds = 1;
    publisher.configure(settings);
    QList<qint64> latencies;
    qint64 stall = 0;
    for (int booking = 1; booking <= kBookings; ++booking) {
        QElapsedTimer t;
        t.start();
        // The booking number is captured by value, so the function stays valid however late the
        // publisher calls it.
        publisher.publish([booking] { return race(booking); });
        const QString marker = race(booking).lastTime;
        bool seen = false;
        // Watches the full 1100 ms even when the marker shows early, so the stall is looked for
        // over the same time at each booking; one kind takes about 110 s.
        stall = std::max(stall, longestStall(1100, [&] {
                             // Asked on each tick until found; `seen` then ends the parsing and
                             // keeps it to one latency per booking.
                             if (!seen && QJsonDocument::fromJson(server.file("results.json"))
                                                  .object()["lastTime"]
                                                  .toString() == marker) {
                                 seen = true;
                                 latencies << t.elapsed();
                             }
                         }));
        // A booking that never showed still fills its place, so the percentile indexes stay valid;
        // a single one already makes the p99 99999.
        if (!seen)
            latencies << 99'999;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("%-7s booking → on the server: p50 %4lld ms, p99 %5lld ms; loop stall %lld ms; "
                "thread CPU %.2f s; RSS %s, peak %s\n",
                kind, latencies[kBookings / 2], latencies[kBookings * 99 / 100], stall,
                threadCpuSeconds("Ver") /* "Veröffentlichen", cut by the system */,
                status("VmRSS:").constData(), status("VmHWM:").constData());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it is measured
    // The kinds named as arguments, or all.
    const QStringList kinds = argc > 1 ? app.arguments().mid(1) : serverKinds();
    std::printf("without publishing: loop stall %lld ms over 10 s; RSS %s\n", longestStall(10000),
                status("VmRSS:").constData());
    for (const QString& kind : kinds) {
        QString missing;
        const auto server = serverFor(kind, missing);
        // Without a server the kind is skipped with the reason in `missing`, and the next one
        // still gets its turn.
        if (!server) {
            std::printf("%-7s skipped: %s\n", qPrintable(kind), qPrintable(missing));
            continue;
        }
        measure(qPrintable(kind), *server, trusted(*server));
    }
    return 0;
}
