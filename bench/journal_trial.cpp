// Never lose a booked time, tried: a child process runs the main window and
// books runs as fast as it can, telling this process every booking once it
// is in the grid; this process kills the child at a random moment
// (SIGKILL: no chance to clean up), restores the protocol from the child's
// race journal and checks that every booking told is there. Also measures
// what one journal line costs with its flush to the disk.
//
//   build/bench/talfix_journal_trial [trials, default 200]
#include "app/MainWindow.h"
#include "journal/JournalReplay.h"
#include "journal/RaceJournal.h"
#include "platform/Clock.h"
#include "starters/StarterListWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kParticipants = 30;

// The child: the program's window, booking runs without end.
[[noreturn]] void raceUntilKilled(int out, unsigned seed) {
    int argc = 1;
    char name[] = "talfix";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    SteadyClock clock;
    MainWindow w(clock);
    w.show();
    QCoreApplication::processEvents();
    StarterListWindow* list = &w.starterList();
    for (int i = 1; i <= kParticipants; ++i) {
        list->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::number(i));
        list->addParticipant();
    }
    // "Daten gespeichert?" would wait for an answer: the list counts as saved.
    QTimer::singleShot(0, [] {
        if (QWidget* d = QApplication::activeModalWidget())
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    list->takeOver();
    w.findChild<QToolButton*>(QStringLiteral("LS1_2"))->click();
    w.findChild<QToolButton*>(QStringLiteral("LS2_2"))->click();
    // As after the starter list window closes.
    w.recorder().record(RaceEvents::StarterListClosed{});
    auto* numbers = w.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> participant(0, kParticipants - 1), run(0, 2);
    QAbstractButton* const runs[] = {w.findChild<QAbstractButton*>(QStringLiteral("RadioButton1")),
                                     w.findChild<QAbstractButton*>(QStringLiteral("RadioButton2")),
                                     w.findChild<QAbstractButton*>(QStringLiteral("RadioButton3"))};
    for (;;) {
        w.desk().start(RunSource::Button);
        QCoreApplication::processEvents();
        const int r = run(random);
        runs[r]->setChecked(true);
        numbers->setCurrentIndex(participant(random));
        const QString startNo = numbers->currentText();
        w.desk().finish(RunSource::Button);
        const QString booked = w.race().run().lastTime.text(); // as the display below shows it
        const QByteArray told =
            QStringLiteral("%1 %2 %3\n").arg(startNo).arg(4 + r).arg(booked).toUtf8();
        if (::write(out, told.constData(), size_t(told.size())) != told.size())
            _exit(1);
        QCoreApplication::processEvents(); // and it shows
    }
}

struct Trial {
    int told = 0;
    int missing = 0;
    bool childDied = false; // ended before it was killed: it raced nothing worth checking
};

Trial oneTrial(unsigned seed, int killAfterMs) {
    QTemporaryDir home;
    home.setAutoRemove(!qEnvironmentVariableIsSet("TRIAL_DEBUG"));
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QFile conf(home.filePath(QStringLiteral("config/Talfix.conf")));
    conf.open(QIODevice::WriteOnly);
    conf.write("[General]\nCOM=-1\n");
    conf.close();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        setenv("XDG_CONFIG_HOME", qPrintable(home.filePath(QStringLiteral("config"))), 1);
        setenv("XDG_DATA_HOME", qPrintable(home.filePath(QStringLiteral("data"))), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        raceUntilKilled(pipeEnds[1], seed);
    }
    ::close(pipeEnds[1]);
    ::usleep(useconds_t(killAfterMs) * 1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    QByteArray told;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, n);
    ::close(pipeEnds[0]);

    // Every booking told: in its participant's row, or, where a time stood
    // there already, in a row without start number.
    std::vector<std::tuple<QString, int, QString>> shown;
    Trial result;
    result.childDied = !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL;
    if (result.childDied)
        std::printf("the racing window ended before it was killed (%s %d)\n",
                    WIFSIGNALED(status) ? "signal" : "exit code",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    for (const QByteArray& line : told.split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(' ');
        if (f.size() != 3)
            continue;
        shown.emplace_back(f[0], f[1].toInt(), f[2]);
        ++result.told;
    }
    const auto journal = RaceJournal::unfinished(home.filePath(QStringLiteral("data/talfix")));
    QFile file(journal ? journal->path : QString());
    const auto state = file.open(QIODevice::ReadOnly) ? replayJournal(file.readAll())
                                                      : std::optional<ProtocolState>();
    for (const auto& [number, column, time] : shown) {
        bool found = false;
        for (const QStringList& row : state ? state->rows.mid(1) : QList<QStringList>())
            found = found || ((row.value(0) == number || row.value(0).isEmpty()) &&
                              row.value(column) == time);
        result.missing += found ? 0 : 1;
        if (!found && qEnvironmentVariableIsSet("TRIAL_DEBUG"))
            std::printf("missing %s run %d %s; journal %s\n", qPrintable(number), column,
                        qPrintable(time), qPrintable(journal ? journal->path : QString()));
    }
    return result;
}

void journalWriteCost() {
    QTemporaryDir folder;
    SteadyClock clock;
    RaceJournal journal(clock, folder.path());
    journal.begin(QStringLiteral("Messung"),
                  ProtocolState{{{QStringLiteral("StNr.")}}, {}, {}, {}, false}, 0);
    std::vector<double> us;
    QElapsedTimer t;
    for (int i = 0; i < 1000; ++i) {
        // Restarted for each line, so the push_back and the building of the previous result stay
        // out of the time.
        t.start();
        journal.append(i, JournalEvent::Finish,
                       {QStringLiteral("Lichtschranke"), QStringLiteral("17"),
                        QStringLiteral("Lauf1"), QStringLiteral("00.45,12")});
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    // Sorted for the figures below: of 1000 values the median is the one at index 500, the 99 %
    // the one at index 990.
    std::sort(us.begin(), us.end());
    std::printf(
        "journal line with its flush to the disk (1000 lines): min %.0f µs, median %.0f µs, "
        "99%% %.0f µs, max %.0f µs\n",
        us.front(), us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}

} // namespace

int main(int argc, char** argv) {
    const int trials = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    journalWriteCost();
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> killAfter(300, 1500);
    int told = 0, missing = 0, failedTrials = 0, idleTrials = 0;
    for (int i = 0; i < trials; ++i) {
        const Trial t = oneTrial(random(), killAfter(random));
        told += t.told;
        missing += t.missing;
        failedTrials += t.missing > 0 ? 1 : 0;
        // A trial that booked nothing proved nothing.
        idleTrials += t.told == 0 || t.childDied ? 1 : 0;
    }
    std::printf("killed %d times at random moments: %d bookings shown, %d of them not restored "
                "(%d trials with a loss, %d that booked nothing or ended by themselves)\n",
                trials, told, missing, failedTrials, idleTrials);
    return missing == 0 && idleTrials == 0 ? 0 : 1;
}
