// A real crash: a child process runs the window on the machine's clock, a car
// starts, the child is killed (SIGKILL, no chance to clean up); this process
// restores the race and books the finish. The booked time is the car's whole
// run, from its start in the killed process.
#include "WindowHelpers.h"

#include <QProcess>
#include <cstdio>
#include <thread>

namespace {

// The child: the window with a starter list and both barriers free; a line on
// its input starts the car, and it says so once the start is on the disk.
int raceUntilKilled(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    SteadyClock clock;
    MainWindow w(clock);
    w.show();
    QCoreApplication::processEvents();
    setProtocol(w, {{"12", "Cem Dal"}}, {"12"});
    w.recorder().record(RaceEvents::StarterListClosed{});
    w.recorder().record(RaceEvents::SetLock{Barrier::Start, false});
    w.recorder().record(RaceEvents::SetLock{Barrier::Finish, false});
    w.recorder().record(RaceEvents::ChooseRun{Run::Run2});
    w.recorder().record(RaceEvents::PickStartNumber{"12"});
    // The input is read by a thread of its own (Windows cannot watch a pipe
    // from the event loop); the start itself is made in the window's thread.
    std::thread input([&w] {
        if (std::fgetc(stdin) == EOF)
            return;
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
private slots:
    void finishAfterACrashBooksTheWholeRun() {
        QProcess child;
        // The child shows its window where this test shows its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", "-platform", QGuiApplication::platformName()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        SteadyClock clock;
        const qint64 started = clock.nowMs();
        child.write("s");
        QVERIFY(child.waitForReadyRead(5000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("started"));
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
        const qint64 run = finished - started;
        QCOMPARE(w.race().rowCount(), 2); // booked to the car's row
        const auto hundredths = w.race().rows()[0].run2.hundredths();
        QVERIFY2(hundredths, qPrintable(w.race().texts().value(1).join(u'|')));
        const qint64 booked = *hundredths * 10;
        QVERIFY2(std::abs(booked - run) <= 20,
                 qPrintable(QString("booked %1 ms of a run of %2 ms").arg(booked).arg(run)));
    }
};

int main(int argc, char** argv) {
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
