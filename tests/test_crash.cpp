// A real crash: a child process runs the window on the machine's clock, a car
// starts, the child is killed (SIGKILL, no chance to clean up); this process
// restores the race and books the finish. The booked time is the car's whole
// run, from its start in the killed process.
#include "WindowHelpers.h"

#include "settings/SettingsStore.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <cstdio>
#include <thread>

namespace {

// The child: the window with a starter list and both barriers free; each
// character on its input starts a car, and it says so once the start is on
// the disk. With several cars on the course (the settings say so), cars 12,
// 14 and 15 in that order; else car 12.
int raceUntilKilled(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    SteadyClock clock;
    MainWindow w(clock);
    w.show();
    QCoreApplication::processEvents();
    const bool several = w.settings().severalCars();
    for (int i = 0; i < 100 && w.race().run().severalCars != several; ++i)
        QTest::qWait(10); // the way of timing is set once the window is activated
    setProtocol(w, {{"12", "Cem Dal"}, {"14", "Eva Fink"}, {"15", "Olaf Sand"}},
                {"12", "14", "15"});
    w.recorder().record(RaceEvents::StarterListClosed{});
    w.recorder().record(RaceEvents::SetLock{Barrier::Start, false});
    w.recorder().record(RaceEvents::SetLock{Barrier::Finish, false});
    w.recorder().record(RaceEvents::ChooseRun{Run::Run2});
    if (several)
        w.desk().pickStarter("12");
    else
        w.recorder().record(RaceEvents::PickStartNumber{"12"});
    // The input is read by a thread of its own (Windows cannot watch a pipe
    // from the event loop); the start itself is made in the window's thread.
    std::thread input([&w] {
        while (std::fgetc(stdin) != EOF)
            QMetaObject::invokeMethod(&w, [&w] {
                w.desk().start(RunSource::Key);
                std::printf("started\n");
                std::fflush(stdout);
            });
    });
    input.detach(); // ends with the process, killed
    // Ready once the window has done what its start-up leaves to the event
    // loop, so that a key is handled the moment it comes, as at the table.
    QTimer::singleShot(500, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT

    // The child's next line on its output. Its messages on the error output
    // end a wait for it too (on Windows), so the wait goes on until a whole line is there.
    static QByteArray nextLine(QProcess& child, int ms) {
        QDeadlineTimer deadline(ms);
        while (!child.canReadLine() && !deadline.hasExpired())
            child.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        return child.readLine().trimmed();
    }

    // The child started and ready for its input.
    static void startChild(QProcess& child) {
        // The child shows its window where this test shows its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", "-platform", QGuiApplication::platformName()});
        QVERIFY(child.waitForStarted());
        QCOMPARE(nextLine(child, 20000), QByteArray("ready"));
    }

    static void startCar(QProcess& child) {
        child.write("s");
        QCOMPARE(nextLine(child, 5000), QByteArray("started"));
    }

    static void verifyRun(const ProtocolRow& row, qint64 runMs) {
        const auto hundredths = row.run2.hundredths();
        QVERIFY2(hundredths, qPrintable(row.texts().join(u'|')));
        const qint64 booked = *hundredths * 10;
        QVERIFY2(std::abs(booked - runMs) <= 20,
                 qPrintable(QString("%1: booked %2 ms of a run of %3 ms")
                                .arg(row.startNumber)
                                .arg(booked)
                                .arg(runMs)));
    }

private slots:
    void init() { resetSettings(); }

    // Three cars on the course when the program is killed: after the
    // restore each finishes with its whole run, from its own start.
    void threeCarsOnTheCourseSurviveACrash() {
        testSettings().setValue("MehrereFahrzeuge", 1);
        QProcess child;
        startChild(child);
        SteadyClock clock;
        QList<qint64> starts;
        for (int car = 0; car < 3; ++car) {
            starts << clock.nowMs();
            startCar(child);
            QTest::qWait(400);
        }
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());

        answerConfirmation(true); // "… wiederherstellen?"
        MainWindow w(clock);
        w.show();
        QTRY_COMPARE(w.race().run().course.size(), 3);
        QTest::qWait(300);
        QList<qint64> finishes;
        for (int car = 0; car < 3; ++car) {
            finishes << clock.nowMs();
            QTest::keyClick(w.windowHandle(), Qt::Key_F7); // the oldest car
            QTest::qWait(150);
        }
        QVERIFY(!w.race().run().carOnCourse());
        QCOMPARE(w.race().rowCount(), 4); // each booked to its own row
        for (int car = 0; car < 3; ++car)
            verifyRun(w.race().rows()[car], finishes[car] - starts[car]);
    }

    void finishAfterACrashBooksTheWholeRun() {
        QProcess child;
        startChild(child);
        SteadyClock clock;
        const qint64 started = clock.nowMs();
        startCar(child);
        QTest::qWait(1500); // the car on the course
        child.kill();       // SIGKILL
        QVERIFY(child.waitForFinished());

        answerConfirmation(true); // "Protokoll wiederherstellen?"
        MainWindow w(clock);
        w.show();
        QTRY_VERIFY(w.race().run().carOnCourse());
        QTest::qWait(500);
        const qint64 finished = clock.nowMs();
        QTest::keyClick(w.windowHandle(), Qt::Key_F7);
        QCOMPARE(w.race().rowCount(), 4); // booked to the car's row
        verifyRun(w.race().rows()[0], finished - started);
    }
};

int main(int argc, char** argv) {
    keepThreadsFreeOfRegexStacks();
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return raceUntilKilled(argc, argv);
    QTemporaryDir home;
    useOwnFolders(home); // the child inherits the folders, and so the journal
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    resetSettings();
    TestCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash.moc"
