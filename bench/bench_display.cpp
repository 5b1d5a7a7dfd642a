// The window with a car on the course: how often its threads wake and how
// much processor it takes while the running time counts up, beside the
// same window idle. Run on an X server, as the operator's screen is one:
//   xvfb-run -a build/bench/talfix_bench_display [seconds]
// With TALFIX_BENCH_SHARED_MEMORY=1 the pictures go through shared memory,
// Qt's own way on X11.
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "platform/ScreenUpdates.h"
#include "platform/SettingsLocation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {

// Wake-ups per thread, by name: the times it went to sleep and was woken
// (voluntary context switches); being pushed aside by another program does
// not wake a thread.
std::map<QString, qint64> switches() {
    std::map<QString, qint64> out;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QString name;
        qint64 n = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                name = QString::fromUtf8(line.mid(5).trimmed()) + QLatin1Char(' ') + tid;
            else if (line.startsWith("voluntary_ctxt_switches:"))
                n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        out[name] = n;
    }
    return out;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Waits `seconds` in the event loop and tells what the process did meanwhile.
void measure(const char* what, double seconds) {
    const auto before = switches();
    const double cpu = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double used = cpuSeconds() - cpu;
    const auto after = switches();
    qint64 all = 0;
    QList<std::pair<qint64, QString>> threads;
    for (const auto& [name, n] : after) {
        const auto was = before.find(name);
        const qint64 d = n - (was == before.end() ? 0 : was->second);
        all += d;
        if (d > 0)
            threads << std::pair{d, name};
    }
    std::sort(threads.rbegin(), threads.rend());
    std::printf("%s: %.1f wake-ups/s in all, %.2f %% of a core\n", what, double(all) / seconds,
                used / seconds * 100);
    for (const auto& [n, name] : threads)
        std::printf("    %-28s %8.1f /s\n", qPrintable(name), double(n) / seconds);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!qEnvironmentVariableIsSet("TALFIX_BENCH_SHARED_MEMORY")) // the yardstick: Qt's default
        sendScreenUpdatesThroughTheSocket();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    const double seconds = argc > 1 ? atof(argv[1]) : 20;
    {
        QSettings s = programSettings();
        s.setValue(QStringLiteral("COM"), -1);
        s.setValue(QStringLiteral("LivePort"), 0);
    }
    SteadyClock clock;
    MainWindow w(clock);
    w.show();
    QEventLoop settle;
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();
    measure("idle", seconds);
    w.recorder().record(
        RaceEvents::Start{clock.now(), RunSource::Key, clock.bootId(), {}, QString(), QString()});
    measure("a car on the course", seconds);
    return 0;
}
