// Booked-time error of the light barriers: a driver thread switches the
// modem lines of a pseudo-terminal (emulated by the tests' fakemodem
// library) and notes the true moments; the barrier watcher stamps what it
// sees and the run is booked as the window books it. Error = booked time
// minus the true interval, over many runs, with the user-interface thread
// idle and with it blocked for 500 ms around every finish.
//
//   build/bench/talfix_bench_barriers [runs per series, default 200]
#include "platform/Clock.h"
#include "protocol/Race.h"
#include "timing/BarrierWatcher.h"
#include "timing/RunCommands.h"
#include "timing/TimeText.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <random>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

void setLines(int bits) {
    static auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "fakemodem_set_lines"));
    set(bits);
}

// The booked text back to milliseconds: "mm.ss,hh".
qint64 bookedMs(const QString& text) {
    return text.mid(0, 2).toInt() * 60'000 + text.mid(3, 2).toInt() * 1000 +
           text.mid(6, 2).toInt() * 10;
}

struct Series {
    const char* name;
    bool blockAroundFinish;
    std::vector<double> errors;
    int lost = 0;
};

void report(const Series& s, int runs) {
    std::vector<double> e = s.errors;
    std::sort(e.begin(), e.end());
    if (e.empty()) {
        std::printf("%-34s no run booked, %d lost\n", s.name, s.lost);
        return;
    }
    std::printf(
        "%-34s runs %3d  booked %3zu  lost %d  error ms: min %+7.3f  median %+7.3f  max %+7.3f\n",
        s.name, runs, e.size(), s.lost, e.front(), e[e.size() / 2], e.back());
}

} // namespace

int main(int argc, char** argv) {
    if (!dlsym(RTLD_DEFAULT, "fakemodem_set_lines")) {
        // The emulated modem lines are preloaded; start again with them.
        setenv("LD_PRELOAD", TALFIX_FAKEMODEM, 1);
        execv("/proc/self/exe", argv);
        std::perror("execv");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return 1;
    SteadyClock clock;
    BarrierWatcher watcher(clock);
    watcher.setModes(0, 0);
    watcher.openPort(2, QString::fromLocal8Bit(ptsname(master)));

    // As the window takes the calls: the same commands, applied to a race with both barriers free.
    Race race;
    race.apply(RaceEvents::StarterListClosed{});
    race.apply(RaceEvents::SetLock{Barrier::Start, false});
    race.apply(RaceEvents::SetLock{Barrier::Finish, false});
    std::atomic<qint64> lastBooked{-1};
    QObject::connect(&watcher, &BarrierWatcher::fired, [&](BarrierCall call, qint64 stamp, int) {
        if (call == BarrierCall::Start) {
            if (const auto start =
                    startCommand(race.run(), stamp, RunSource::Barrier, clock.bootId()))
                race.apply(*start);
        } else if (const auto finish = finishCommand(race.run(), stamp, RunSource::Barrier)) {
            race.apply(*finish);
            lastBooked = bookedMs(race.run().lastTime.text());
        }
    });

    Series series[] = {{"idle", false, {}, 0}, {"blocked 500 ms around the finish", true, {}, 0}};
    std::thread driver([&] {
        std::mt19937 random(7);
        const auto pulse = [](int bit) {
            const Steady::time_point at = Steady::now();
            setLines(TIOCM_DTR | bit);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            setLines(TIOCM_DTR);
            return at;
        };
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (Series& s : series) {
            std::uniform_int_distribution<int> intervalMs(s.blockAroundFinish ? 300 : 20,
                                                          s.blockAroundFinish ? 400 : 300);
            for (int i = 0; i < runs; ++i) {
                lastBooked = -1;
                const Steady::time_point start = pulse(TIOCM_DSR);
                const Steady::time_point finishAt =
                    start + std::chrono::milliseconds(intervalMs(random));
                if (s.blockAroundFinish) {
                    std::this_thread::sleep_until(finishAt - std::chrono::milliseconds(250));
                    QMetaObject::invokeMethod(
                        &watcher, [] { QThread::msleep(500); }, Qt::QueuedConnection);
                }
                std::this_thread::sleep_until(finishAt);
                const Steady::time_point finish = pulse(TIOCM_CTS);
                const double trueMs =
                    std::chrono::duration<double, std::milli>(finish - start).count();
                // Wait until the window has taken the finish in (after its block).
                const Steady::time_point giveUp = Steady::now() + std::chrono::seconds(2);
                while (lastBooked < 0 && Steady::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (lastBooked < 0)
                    ++s.lost;
                else
                    s.errors.push_back(double(lastBooked) - trueMs);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    watcher.close();
    ::close(master);
    std::printf("Booked time minus the true interval (5 ms pulses; booking truncates to 1/100 s,\n"
                "so a perfect clock gives -10 < error <= 0):\n");
    for (const Series& s : series)
        report(s, runs);
    return 0;
}
