// Booked-time error of the light barriers: a driver thread switches the
// modem lines of a pseudo-terminal (emulated by the tests' fakemodem
// library, which counts edges and wakes a waiting reader as the serial
// drivers do) and notes the true moments; the barrier watcher stamps what it
// sees and the run is booked as the window books it. Error = booked time
// minus the true interval. Series: the user-interface thread idle; blocked
// for 500 ms around every finish; a busy machine (4 processor hogs, a disk
// writer, 50 clients polling the live results of 1 000 participants) with
// 150 ms start and 60 ms finish pulses, once with the driver's edge counts
// and once with the lines only read every half millisecond, as where the
// driver has no counts. Last, several cars on the course: four out at once,
// the start of car n+4 and the finish of car n 0 to 4 ms apart with pulses of
// 50 ms overlapping, in either order; each car's booked time is compared with
// its own true interval, and a time given to another car is counted. The
// driver thread runs above the watcher, as the hardware would.
//
//   build/bench/talfix_bench_barriers [runs per series, default 200]
#include "BenchLoad.h"
#include "live/LiveServer.h"
#include "platform/Clock.h"
#include "protocol/Race.h"
#include "protocol/Standings.h"
#include "timing/BarrierWatcher.h"
#include "timing/RunCommands.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

template <class F> F shim(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

void setLines(int bits) {
    static auto set = shim<void (*)(int)>("fakemodem_set_lines");
    set(bits);
}

// The booked text back to milliseconds: "mm.ss,hh".
qint64 bookedMs(const QString& text) {
    return text.mid(0, 2).toInt() * 60'000 + text.mid(3, 2).toInt() * 1000 +
           text.mid(6, 2).toInt() * 10;
}

struct Series {
    const char* name;
    bool blockAroundFinish = false;
    bool loaded = false;
    bool counts = true;
    int startPulseMs = 5, finishPulseMs = 5;
    std::vector<double> errors = {};
    int lost = 0;
    int outside = 0;          // error outside [-11, +1] ms
    int outsideUnmarked = 0;  // of those, neither stamp said it was uncertain
    int marked = 0;           // runs with an uncertain stamp
    int misassigned = 0;      // several cars: a time that is another car's
    bool cars = false;        // four cars on the course
    double widestBracket = 0; // the driver's own uncertainty about the true moment, ms
};

void report(const Series& s, int runs) {
    std::vector<double> e = s.errors;
    std::sort(e.begin(), e.end());
    std::printf("%s\n", s.name);
    if (e.empty()) {
        std::printf("    no run booked, %d lost\n", s.lost);
        return;
    }
    std::printf("    runs %d  booked %zu  lost %d  error ms: min %+.3f  median %+.3f  max %+.3f\n",
                runs, e.size(), s.lost, e.front(), e[e.size() / 2], e.back());
    std::printf("    outside [-11, +1]: %d (unmarked %d)  marked uncertain: %d  driver bracket "
                "<= %.3f ms\n",
                s.outside, s.outsideUnmarked, s.marked, s.widestBracket);
    if (s.cars)
        std::printf("    times given to another car: %d\n", s.misassigned);
}

// 1 000 participants, as a large race shows them to its spectators.
void publishResults(LiveServer& live) {
    QList<QStringList> rows;
    for (int i = 1; i <= 1000; ++i)
        rows << QStringList{QString::number(i),
                            QStringLiteral("Teilnehmer %1").arg(i),
                            QStringLiteral("K%1").arg(i % 8),
                            QStringLiteral("SC Öhringen"),
                            "00.50,00",
                            QStringLiteral("00.%1,12").arg(40 + i % 19),
                            QStringLiteral("00.%1,88").arg(41 + i % 17),
                            "",
                            ""};
    live.publish([rows = protocolRows(rows)] {
        return standingsOf(rows, QStringLiteral("Kistenrennen"), false, "00.45,12");
    });
}

void aboveTheWatcher() {
    sched_param param{};
    param.sched_priority = 30;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        std::printf(
            "(the driver thread runs at normal priority: the true moments are less sure)\n");
}

} // namespace

// The barrier watcher as the window has it, and the booked times it gives.
struct Bench {
    SteadyClock clock;
    BarrierWatcher watcher{clock};
    LiveServer live;
    Race race; // the window's commands, applied to a race with both barriers free
    std::atomic<qint64> lastBooked{-1};
    std::atomic<int> uncertainty{0}; // the larger of the run's two
    std::mt19937 random{7};

    Bench() {
        watcher.setModes(0, 0);
        live.start(0);
        publishResults(live);
        race.apply(RaceEvents::StarterListClosed{});
        race.apply(RaceEvents::SetLock{Barrier::Start, false});
        race.apply(RaceEvents::SetLock{Barrier::Finish, false});
        QObject::connect(&watcher, &BarrierWatcher::fired,
                         [this](BarrierCall call, qint64 stamp, int u) { take(call, stamp, u); });
    }

    void take(BarrierCall call, qint64 stamp, int u) {
        if (call == BarrierCall::Start) {
            if (const auto start =
                    startCommand(race, stampAt(stamp), RunSource::Barrier, clock.bootId(),
                                 Uncertainty(u), StartOrder::StarterList)) {
                race.apply(*start);
                uncertainty = u;
            }
        } else if (const auto finish = finishCommand(race.run(), stampAt(stamp), RunSource::Barrier,
                                                     Uncertainty(u))) {
            race.apply(*finish);
            uncertainty = std::max(uncertainty.load(), u);
            lastBooked = bookedMs(race.run().lastTime.text());
        }
    }

    // The true moment: the middle of the bracket around the driver's write.
    static Steady::time_point pulse(Series& s, int bit, int ms) {
        const Steady::time_point before = Steady::now();
        setLines(TIOCM_DTR | bit);
        const Steady::time_point after = Steady::now();
        s.widestBracket = std::max(
            s.widestBracket, std::chrono::duration<double, std::milli>(after - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        setLines(TIOCM_DTR);
        return before + (after - before) / 2;
    }

    void measureRun(Series& s) {
        std::uniform_int_distribution<int> intervalMs(s.blockAroundFinish ? 300 : 200,
                                                      s.blockAroundFinish ? 400 : 600);
        lastBooked = -1;
        const Steady::time_point start = pulse(s, TIOCM_DSR, s.startPulseMs);
        const Steady::time_point finishAt = start + std::chrono::milliseconds(intervalMs(random));
        if (s.blockAroundFinish) {
            std::this_thread::sleep_until(finishAt - std::chrono::milliseconds(250));
            QMetaObject::invokeMethod(
                &watcher, [] { QThread::msleep(500); }, Qt::QueuedConnection);
        }
        std::this_thread::sleep_until(finishAt);
        const Steady::time_point finish = pulse(s, TIOCM_CTS, s.finishPulseMs);
        const double trueMs = std::chrono::duration<double, std::milli>(finish - start).count();
        // Wait until the window has taken the finish in (after its block).
        const Steady::time_point giveUp = Steady::now() + std::chrono::seconds(10);
        while (lastBooked < 0 && Steady::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (lastBooked < 0) {
            ++s.lost;
            // A lost finish leaves the run going: end it, as the operator would.
            QMetaObject::invokeMethod(
                &watcher, [this] { race.apply(stopCommand(race.run(), clock.now())); },
                Qt::BlockingQueuedConnection);
            return;
        }
        const double error = double(lastBooked) - trueMs;
        s.errors.push_back(error);
        const bool marked = Uncertainty(uncertainty) > kCertainWithin;
        s.marked += marked;
        if (error < -11 || error > 1) {
            ++s.outside;
            s.outsideUnmarked += !marked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // A pulse of `bit` beginning `lead` ms before one of `other`, both 50 ms
    // long: the true moments of the two.
    static std::pair<Steady::time_point, Steady::time_point> overlapping(Series& s, int bit,
                                                                         int other, int leadMs) {
        const auto set = [&](int bits) {
            const Steady::time_point before = Steady::now();
            setLines(TIOCM_DTR | bits);
            const Steady::time_point after = Steady::now();
            s.widestBracket = std::max(
                s.widestBracket, std::chrono::duration<double, std::milli>(after - before).count());
            return before + (after - before) / 2;
        };
        const auto first = set(bit);
        std::this_thread::sleep_for(std::chrono::milliseconds(leadMs));
        const auto second = set(bit | other);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 - leadMs));
        set(other);
        std::this_thread::sleep_for(std::chrono::milliseconds(leadMs));
        set(0);
        return {first, second};
    }

    // Four cars out; each cycle the oldest finishes as the next starts.
    void measureCourse(Series& s, int runs) {
        QMetaObject::invokeMethod(
            &watcher,
            [this, runs] {
                QList<QStringList> rows;
                QStringList numbers;
                for (int i = 1; i <= runs + 4; ++i) {
                    numbers << QString::number(i);
                    rows << QStringList{numbers.last()};
                }
                race.apply(RaceEvents::NewProtocol{NewProtocolKind::Opened, "", protocolHeader(),
                                                   protocolRows(rows), numbers, ""});
                race.apply(RaceEvents::SetSeveralCars{true});
                race.apply(RaceEvents::PickStarter{"1"});
                watcher.setStartOnChangeOnly(true);
            },
            Qt::BlockingQueuedConnection);
        std::uniform_int_distribution<int> lead(0, 4);
        std::vector<Steady::time_point> starts, finishes;
        for (int car = 0; car < 4; ++car) {
            starts.push_back(pulse(s, TIOCM_DSR, 50));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        for (int cycle = 0; cycle < runs; ++cycle) {
            const bool finishFirst = cycle % 2;
            const auto [first, second] =
                overlapping(s, finishFirst ? TIOCM_CTS : TIOCM_DSR,
                            finishFirst ? TIOCM_DSR : TIOCM_CTS, lead(random));
            finishes.push_back(finishFirst ? first : second);
            starts.push_back(finishFirst ? second : first);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        for (int car = 0; car < 4; ++car) {
            finishes.push_back(pulse(s, TIOCM_CTS, 50));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QMetaObject::invokeMethod(
            &watcher,
            [&] {
                for (int car = 0; car < int(finishes.size()); ++car) {
                    const double trueMs =
                        std::chrono::duration<double, std::milli>(finishes[car] - starts[car])
                            .count();
                    const QString text = race.rows().value(car).text(Column::PreRun);
                    if (text.isEmpty()) {
                        ++s.lost;
                        continue;
                    }
                    const double error = double(bookedMs(text)) - trueMs;
                    if (std::abs(error) > 100) { // another car's interval is 800 ms off
                        ++s.misassigned;
                        continue;
                    }
                    s.errors.push_back(error);
                    if (error < -11 || error > 1) {
                        ++s.outside;
                    }
                }
                s.lost += int(race.run().course.size());
            },
            Qt::BlockingQueuedConnection);
    }

    void measureSeries(Series& s, const QString& port, int runs) {
        shim<void (*)(int)>("fakemodem_refuse_edges")(!s.counts);
        QMetaObject::invokeMethod(
            &watcher, [&] { watcher.openPort(2, port); }, Qt::BlockingQueuedConnection);
        std::vector<pid_t> load;
        if (s.loaded)
            load = BenchLoad::start(4, "/tmp", live.port(), 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(s.loaded ? 2000 : 200));
        std::printf("%s: %s\n", s.name, watcher.way().toLocal8Bit().constData());
        if (s.cars)
            measureCourse(s, runs);
        else
            for (int i = 0; i < runs; ++i)
                measureRun(s);
        BenchLoad::stop(load);
        QMetaObject::invokeMethod(
            &watcher, [this] { watcher.close(); }, Qt::BlockingQueuedConnection);
    }
};

int main(int argc, char** argv) {
    if (BenchLoad::runRole(argc, argv))
        return 0;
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
    const QString port = QString::fromLocal8Bit(ptsname(master));
    Bench bench;
    Series series[] = {
        {.name = "idle"},
        {.name = "blocked 500 ms around the finish", .blockAroundFinish = true},
        {.name = "loaded, edge counts", .loaded = true, .startPulseMs = 150, .finishPulseMs = 60},
        {.name = "loaded, lines read every 0.5 ms",
         .loaded = true,
         .counts = false,
         .startPulseMs = 150,
         .finishPulseMs = 60},
        {.name = "four cars on the course, start and finish 0-4 ms apart", .cars = true},
    };
    std::thread driver([&] {
        aboveTheWatcher();
        for (Series& s : series)
            bench.measureSeries(s, port, runs);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    ::close(master);
    std::printf("\nBooked time minus the true interval (booking truncates to 1/100 s, so a\n"
                "perfect clock gives -10 < error <= 0):\n");
    for (const Series& s : series)
        report(s, runs);
    return 0;
}
