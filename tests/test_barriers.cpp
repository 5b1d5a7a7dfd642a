// The light barriers: the step as a table over status words, and the real
// serial port on a pseudo-terminal whose modem lines the preloaded fakemodem
// library emulates.
#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "platform/AppError.h"
#include "platform/ModemPort.h"
#include "platform/StringGrid.h"
#include "timing/BarrierRules.h"
#include "timing/ClockDisplay.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int modemLines() {
    static auto get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "fakemodem_lines"));
    return get ? get() : -1;
}

long modemReads() {
    static auto get = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "fakemodem_reads"));
    return get ? get() : -1;
}

long modemWaits() {
    static auto get = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "fakemodem_waits"));
    return get ? get() : -1;
}

// The shim's driver behaviours: a pulse it counts but never shows in the
// lines; no counts and no waiting at all; counting without waking.
void pulseModemLine(int bits) {
    reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "fakemodem_pulse"))(bits);
}

void refuseEdges(bool refuse) {
    reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "fakemodem_refuse_edges"))(refuse);
}

void missWakeUps(bool miss) {
    reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "fakemodem_quiet"))(miss);
}

void setModemLines(int bits) {
    static auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "fakemodem_set_lines"));
    if (set)
        set(bits);
}

// Sets the barrier lines, keeping the lines the program drives.
void setBarriers(bool dsr, bool cts) {
    setModemLines((modemLines() & (TIOCM_DTR | TIOCM_RTS)) | (dsr ? TIOCM_DSR : 0) |
                  (cts ? TIOCM_CTS : 0));
}

QString callsText(const QList<BarrierCall>& calls) {
    QString s;
    for (BarrierCall c : calls)
        s += c == BarrierCall::Start ? 'S' : 'F';
    return s;
}

} // namespace

class TestBarriers : public QObject {
    Q_OBJECT

    int m_master = -1;
    QString m_slave;
    ManualClock clock;
    std::unique_ptr<MainWindow> w;

    void openWindow(int startMode = 0, int finishMode = 0, const QString& port = QString(),
                    bool severalCars = false) {
        QSettings s = testSettings();
        s.clear();
        s.setValue("MehrereFahrzeuge", severalCars ? 1 : 0);
        s.setValue("COM", 2);
        s.setValue("ComName", port.isEmpty() ? m_slave : port);
        s.setValue("Kind", startMode);
        s.setValue("Kind2", finishMode);
        s.sync();
        forgetJournals();
        w = std::make_unique<MainWindow>(clock);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        part<QTimer>(*w, "Timer1")->stop(); // the test ticks by hand
        QVERIFY(w->portOpen());
    }

    void tick(qint64 ms = 0) {
        clock.advance(ms);
        w->tick();
    }

    // Sets the lines and waits until the window has taken the change in.
    void lines(bool dsr, bool cts) {
        setBarriers(dsr, cts);
        const quint32 word = (dsr ? kDsrOn : 0) | (cts ? kCtsOn : 0);
        QTRY_COMPARE(w->barriers().lines(), word);
    }

    // Sets the lines and waits until the watcher has read them and gone on
    // (to its next read, or back to waiting for an edge), without letting the
    // window handle anything: the window is busy meanwhile.
    static void setBarriersSeen(bool dsr, bool cts) {
        const long reads = modemReads(), waits = modemWaits();
        setBarriers(dsr, cts);
        const auto seen = [&] { return modemReads() >= reads + 2 || modemWaits() > waits; };
        QElapsedTimer waited;
        waited.start();
        while (!seen() && waited.elapsed() < 10000)
            QThread::usleep(100);
        QVERIFY(seen());
    }

    // A new pseudo-terminal reached through `link`; returns its master side.
    static int newPty(const QString& link) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            qFatal("no pty");
        QFile::link(QString::fromLocal8Bit(ptsname(master)), link);
        return master;
    }

    QString statusText() const { return part<QLabel>(*w, "barrierPort")->text(); }

    void participant(const QString& number) {
        setProtocol(*w, {{number}}, {number});
        part<QComboBox>(*w, "ComboBox2")->setCurrentIndex(0);
    }

    bool running() const { return part<QPushButton>(*w, "ZielBitBtn")->isEnabled(); }

private slots:
    void initTestCase() {
        QVERIFY2(modemLines() >= 0, "run with LD_PRELOAD=libfakemodem.so");
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(m_master >= 0);
        QVERIFY(grantpt(m_master) == 0 && unlockpt(m_master) == 0);
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
    }
    void cleanupTestCase() { ::close(m_master); }
    void init() { setModemLines(0); }
    void cleanup() {
        refuseEdges(false);
        missWakeUps(false);
        if (w)
            part<QTimer>(*w, "Timer1")->stop();
        w.reset();
    }

    void step_data() {
        QTest::addColumn<int>("startMode");
        QTest::addColumn<int>("finishMode");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QStringList>("calls");
        const int off = 5; // an unwatched barrier
        QTest::newRow("start Ein: DSR alone, a level")
            << 0 << off << QList<int>{0, 32, 32} << QStringList{"", "S", "S"};
        QTest::newRow("start Ein: DSR on while CTS on")
            << 0 << off << QList<int>{16, 48, 48} << QStringList{"", "S", ""};
        QTest::newRow("start Ein: CTS on while DSR on is no start")
            << 0 << off << QList<int>{32, 48} << QStringList{"S", ""};
        QTest::newRow("start Aus: DSR off while CTS on")
            << 1 << off << QList<int>{48, 16, 16} << QStringList{"", "S", ""};
        QTest::newRow("start Aus: DSR off alone")
            << 1 << off << QList<int>{32, 0, 0} << QStringList{"", "S", ""};
        QTest::newRow("start Aus: nothing before, nothing now")
            << 1 << off << QList<int>{16, 0} << QStringList{"", ""};
        QTest::newRow("finish Ein: once per edge")
            << off << 0 << QList<int>{0, 16, 16, 0, 16} << QStringList{"", "F", "", "", "F"};
        QTest::newRow("finish Ein: CTS on while DSR on, re-armed only at rest")
            << off << 0 << QList<int>{32, 48, 48, 16, 32, 48}
            << QStringList{"", "F", "", "", "", "F"};
        QTest::newRow("finish Aus: once per edge")
            << off << 1 << QList<int>{16, 0, 0, 16, 0} << QStringList{"", "F", "", "", "F"};
        QTest::newRow("finish Aus: CTS off while DSR on")
            << off << 1 << QList<int>{48, 32, 32} << QStringList{"", "F", ""};
        QTest::newRow("ring indicator matches nothing")
            << 0 << 0 << QList<int>{0x40 | 32, 0x40 | 16} << QStringList{"", ""};
        QTest::newRow("carrier matches nothing")
            << 1 << 1 << QList<int>{0x80, 0x80 | 48} << QStringList{"", ""};
        QTest::newRow("finish before start in one tick")
            << 1 << 0 << QList<int>{48, 16} << QStringList{"", "FS"};
    }
    void step() {
        QFETCH(int, startMode);
        QFETCH(int, finishMode);
        QFETCH(QList<int>, words);
        QFETCH(QStringList, calls);
        BarrierState state;
        QStringList got;
        for (int word : words)
            got << callsText(barrierStep(quint32(word), state, startMode, finishMode));
        QCOMPARE(got, calls);
    }

    void stepHistory() {
        BarrierState state;
        barrierStep(0x60, state, 0, 0);
        QCOMPARE(state.lastStatus, quint32(0x60)); // ring and DSR: taken as it is
        QVERIFY(!state.wasDsrOnly);
        barrierStep(32, state, 0, 0);
        QVERIFY(state.wasDsrOnly);
        barrierStep(0, state, 0, 0);
        QCOMPARE(state.lastStatus, quint32(32)); // 0 is not remembered
        QVERIFY(!state.wasDsrOnly);
    }

    void unwatchedFinishNeverRearms() {
        BarrierState state;
        barrierStep(16, state, 0, 0); // fires and disarms
        QVERIFY(!state.finishArmed);
        for (int word : {0, 32, 16, 48})
            QVERIFY(barrierStep(quint32(word), state, 7, 7).isEmpty());
        QVERIFY(!state.finishArmed);
    }

    void portRaisesDtrAndReadsTheLines() {
        ModemPort port;
        port.open(m_slave);
        QVERIFY(modemLines() & TIOCM_DTR);
        setModemLines(TIOCM_DTR | TIOCM_DSR);
        QCOMPARE(port.status(), std::optional<quint32>(kDsrOn));
        setModemLines(TIOCM_CTS | TIOCM_DSR | TIOCM_RI | TIOCM_CD);
        QCOMPARE(port.status(), std::optional<quint32>(kCtsOn | kDsrOn | kRingOn | kCarrierOn));
        port.close();
        QCOMPARE(port.status(), std::nullopt);
    }

    void portThatDoesNotExist() {
        ModemPort port;
        try {
            port.open("/dev/ttyNOPE7");
            QFAIL("opened");
        } catch (const AppError& e) {
            QVERIFY2(e.message().startsWith(
                         "Die Schnittstelle kann nicht eingestellt werden (/dev/ttyNOPE7: "),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains("Die Schnittstelle ist nicht vorhanden"));
        }
        QVERIFY(!port.isOpen());
    }

    // A start stamped at its line change: the display, a tick later, shows the
    // time since; the finish books the time between the two changes.
    void barriersTimeARun() {
        openWindow();
        makeReady(*w);
        participant("7");
        lines(true, false);
        QVERIFY(running());
        tick(100);
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.00,10"));
        lines(false, false);
        tick(45020);
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.45,12"));
        clock.advance(9); // no tick: the display lags, the booking does not
        lines(false, true);
        QVERIFY(!running());
        QCOMPARE(w->race().cell(4, 1), QString("00.45,12"));
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->text(), QString("00.45,12"));
    }

    // The user-interface thread busy (a large save): a short finish pulse and
    // the next car's start arrive meanwhile and are taken in order, each with
    // the stamp of its own change.
    void pulsesDuringABusyWindowAreNotLost() {
        openWindow();
        makeReady(*w);
        participant("7");
        lines(true, false);
        lines(false, false);
        QVERIFY(running());
        // From here on no event is handled until the window is free again.
        clock.advance(30000);
        setBarriersSeen(false, true); // the finish pulse
        clock.advance(5);
        setBarriersSeen(false, false);
        clock.advance(4000);
        setBarriersSeen(true, false); // the next car starts
        clock.advance(5);
        setBarriersSeen(false, false);
        clock.advance(2000);
        QCoreApplication::processEvents();
        QCOMPARE(w->race().cell(4, 1), QString("00.30,00"));
        QVERIFY(running()); // the next car's run, started 2 s ago
        tick(0);
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.02,00"));
    }

    // Several cars on the course: the next car's start and the finish of the
    // one before it a few milliseconds apart on the two lines, in either
    // order, each stamped and given to its own car.
    void severalCarsStartAndFinishTogether_data() {
        QTest::addColumn<bool>("finishFirst");
        QTest::newRow("start, finish 4 ms later") << false;
        QTest::newRow("finish, start 4 ms later") << true;
    }
    void severalCarsStartAndFinishTogether() {
        QFETCH(bool, finishFirst);
        openWindow(0, 0, QString(), true);
        QTRY_VERIFY(w->race().run().severalCars);
        makeReady(*w);
        setProtocol(*w, {{"1"}, {"2"}}, {"1", "2"});
        part<QComboBox>(*w, "StarterBox")->setCurrentIndex(0);
        const qint64 first = clock.nowMs();
        lines(true, false); // car 1
        lines(false, false);
        clock.advance(40000);
        const qint64 together = clock.nowMs();
        // Pulses of 50 ms overlapping; the first to come is the first to go.
        const std::pair<bool, bool> words[] = {
            {!finishFirst, finishFirst}, {true, true}, {finishFirst, !finishFirst}, {false, false}};
        const qint64 steps[] = {4, 46, 4, 0};
        for (int i = 0; i < 4; ++i) { // all before the window looks
            setBarriersSeen(words[i].first, words[i].second);
            clock.advance(steps[i]);
        }
        QCoreApplication::processEvents();
        const qint64 finish = finishFirst ? together : together + 4;
        const qint64 start = finishFirst ? together + 4 : together;
        QCOMPARE(w->race().cell(Column::PreRun, 1), RaceTime::booked(finish - first).text());
        QCOMPARE(w->race().run().course.size(), 1);
        QCOMPARE(w->race().run().course.first().startNumber, QString("2"));
        QCOMPARE(msOf(w->race().run().course.first().start), start);
    }

    // A start line still on at the finish starts nothing: a run starts on a change.
    void heldStartBarrierWaitsForTheNextChange() {
        openWindow();
        makeReady(*w);
        lines(true, false);
        QVERIFY(running());
        tick(1000);
        w->desk().finish(RunSource::Button); // finished by hand, DSR still on
        QVERIFY(!running());
        QTest::qWait(20);
        QVERIFY(!running());
        lines(false, false);
        lines(true, false);
        QVERIFY(running());
    }

    void lockedBarriersDoNothing() {
        openWindow();
        openStarterList(*w); // both barriers stay locked
        lines(true, false);
        QVERIFY(!running());
        part<QToolButton>(*w, "LS1_2")->click();
        lines(false, false);
        lines(true, false);
        QVERIFY(running());

        lines(false, true);
        QVERIFY(running());                          // the finish barrier is locked
        QVERIFY(!w->barriers().state().finishArmed); // and its signal used up
        part<QToolButton>(*w, "LS2_2")->click();
        lines(true, true);
        QVERIFY(running()); // CTS still on: not re-armed
        lines(false, false);
        lines(false, true);
        QVERIFY(!running());
    }

    // The adapter pulled out: one message, the state in the status bar, timing
    // by key goes on; a port at the same name again brings the barriers back.
    void lostPortIsReportedAndOpenedAgain() {
        QTemporaryDir dir;
        const QString link = dir.filePath("barriers");
        int master = newPty(link);
        openWindow(0, 0, link);
        makeReady(*w);
        QVERIFY(statusText().contains("verbunden"));
        QString said;
        answerNotice(&said); // beside the table: the keys go on timing meanwhile
        ::close(master);     // pulled out
        QTRY_VERIFY(!said.isEmpty());
        QCOMPARE(said, QString("Lichtschranken: Verbindung zur Schnittstelle %1 verloren "
                               "(Ein-/Ausgabefehler).")
                           .arg(link));
        QVERIFY(!w->portOpen());
        QVERIFY2(statusText().contains("getrennt"), qPrintable(statusText()));
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        QVERIFY(running());
        QTest::keyClick(w->windowHandle(), Qt::Key_F7);
        QVERIFY(!running());

        QFile::remove(link);
        master = newPty(link); // plugged in again
        QTRY_VERIFY_WITH_TIMEOUT(w->portOpen(), 5000);
        QTRY_VERIFY2(statusText().contains("verbunden – Flanken vom Treiber, "),
                     qPrintable(statusText()));
        lines(false, false);
        lines(true, false);
        QVERIFY(running());
        QCOMPARE(visibleNotices(), 0); // said once
        ::close(master);
        w.reset();
    }

    // Where the driver counts edges, a pulse that came and went before the
    // watcher looked is still booked.
    void pulseShorterThanALookIsSeenThroughTheCounts() {
        openWindow();
        makeReady(*w);
        participant("7");
        lines(true, false);
        lines(false, false);
        QVERIFY(running());
        clock.advance(1500);
        pulseModemLine(TIOCM_CTS);
        QTRY_VERIFY(!running());
        QCOMPARE(w->race().cell(4, 1), QString("00.01,50"));
        // The pulse's end may be taken in a moment after its start was booked.
        QTRY_COMPARE(w->barriers().lines(), 0u);
    }

    // A driver that can neither count nor wait (pseudo-terminals, some USB
    // adapters): the lines are read every half millisecond instead.
    void linesAreReadWhereTheDriverCannotWait() {
        refuseEdges(true);
        openWindow();
        makeReady(*w);
        participant("7");
        QTRY_VERIFY2(statusText().contains(
                         "verbunden – Abfrage alle 0,5 ms – Impulse unter 3 ms können fehlen, "),
                     qPrintable(statusText()));
        lines(true, false);
        lines(false, false);
        clock.advance(2000);
        lines(false, true);
        QVERIFY(!running());
        QCOMPARE(w->race().cell(4, 1), QString("00.02,00"));
    }

    // A driver that counts the edge but does not wake the watcher: the
    // window's look now and then finds it, and the booking, late by up to
    // the time since the watcher last looked, says so in the status bar and
    // the journal.
    void lateStampIsBookedAndMarkedUncertain() {
        openWindow();
        makeReady(*w);
        participant("7");
        lines(true, false);
        const long waits = modemWaits();
        lines(false, false);
        QTRY_VERIFY(modemWaits() > waits); // the watcher asleep again
        missWakeUps(true);
        clock.advance(14);
        setBarriers(false, true);
        QTRY_VERIFY(!running());
        QCOMPARE(w->race().cell(4, 1), QString("00.00,01"));
        QCOMPARE(part<QStatusBar>(*w, "StatusBar1")->currentMessage(),
                 QString("Zielzeit unsicher: ±14 ms"));
        QVERIFY(journalText().contains("\tunsicher ±14 ms\n"));
        // The journal names how the barriers were watched.
        QVERIFY(journalText().contains(
            QString("\tLichtschranken\t%1\tFlanken vom Treiber, ").arg(m_slave)));
    }

    // The barriers stay watched while the settings are open: a finish then is
    // booked. Changed barrier settings take effect at "OK"; with a car on the
    // course only after a question that names it, else once the course is clear.
    void settingsKeepTheBarriersWatched() {
        QTemporaryDir dir;
        const QString other = dir.filePath("andere");
        const int otherMaster = newPty(other);
        const auto closeOther = qScopeGuard([&] { ::close(otherMaster); });
        openWindow();
        makeReady(*w);
        participant("7");
        const auto settings = [&](std::function<void(QWidget*)> use) {
            onModal([&, use](QWidget* d) {
                QVERIFY(w->portOpen());
                QVERIFY(part<QToolButton>(*w, "OptionSB")->isChecked());
                use(d);
            });
            QTest::keyClick(w->windowHandle(), Qt::Key_F2);
            QVERIFY(!part<QToolButton>(*w, "OptionSB")->isChecked());
        };
        lines(true, false);
        lines(false, false);
        settings([&](QWidget* d) {
            clock.advance(41000);
            lines(false, true); // the finish, with the dialog open
            QVERIFY(!running());
            d->findChild<QPushButton*>("Button2")->click(); // "Abbrechen"
        });
        QCOMPARE(w->race().cell(4, 1), QString("00.41,00"));

        // Another start mode, a car out, "Nein": it waits for the course to be clear.
        lines(false, false);
        part<QComboBox>(*w, "ComboBox2")->setCurrentIndex(0);
        lines(true, false);
        QVERIFY(running());
        QString asked;
        settings([&](QWidget* d) {
            d->findChild<QComboBox*>("ComboBox2")->setCurrentIndex(1); // start "Aus"
            answerConfirmation(false, &asked);
            d->findChild<QPushButton*>("Button1")->click(); // "OK"
        });
        QCOMPARE(asked, QString("Ein Fahrzeug (Ziel Start-Nr. 7) ist auf der Strecke. Die "
                                "Lichtschranken jetzt umstellen?\nEin Zielimpuls während des "
                                "Umstellens kann verloren gehen.|Ja|Nein|question"));
        QCOMPARE(w->barriers().startMode(), 0);
        clock.advance(42000);
        lines(true, true); // the finish
        QVERIFY(!running());
        QCOMPARE(w->race().cell(4, w->race().rowCount() - 1),
                 QString("00.42,00")); // a row of its own
        QTRY_COMPARE(w->barriers().startMode(), 1);
        QCOMPARE(part<QStatusBar>(*w, "StatusBar1")->currentMessage(),
                 QString("Lichtschranken: die neuen Einstellungen gelten jetzt"));

        // Another port with a car out, "Ja": watched from then on.
        w->desk().start(RunSource::Button);
        testSettings().setValue("ComName", other);
        settings([&](QWidget* d) {
            answerConfirmation(true, &asked);
            d->findChild<QPushButton*>("Button1")->click();
        });
        QVERIFY(asked.startsWith("Ein Fahrzeug ist auf der Strecke."));
        QCOMPARE(w->barriers().portName(), other);
        QVERIFY(w->portOpen());

        // Nothing changed: no question, the port is not opened again.
        QTRY_VERIFY(!w->barriers().way().isEmpty()); // the new port's thread has begun
        QTest::qWait(20);
        QSignalSpy reopened(const_cast<BarrierWatcher*>(&w->barriers()),
                            &BarrierWatcher::wayChanged);
        settings([&](QWidget* d) { d->findChild<QPushButton*>("Button1")->click(); });
        QTest::qWait(50);
        QCOMPARE(reopened.count(), 0);
        QVERIFY(running());
    }

    // Publishing, started after the port, starts all the same.
    void missingPortIsReportedAndTheProgramCarriesOn() {
        quint16 nobody = 0;
        {
            QTcpServer refusing; // a port nobody answers on
            QVERIFY(refusing.listen(QHostAddress::LocalHost));
            nobody = refusing.serverPort();
        }
        QSettings s = testSettings();
        s.clear();
        s.setValue("COM", 2);
        s.setValue("ComName", "/dev/ttyNOPE7");
        s.setValue("Veroeffentlichen", QString("https://127.0.0.1:%1/ergebnisse/").arg(nobody));
        s.sync();
        QString said;
        onModal([&](QWidget* d) {
            said = qobject_cast<QMessageBox*>(d)->text();
            qobject_cast<QMessageBox*>(d)->accept();
        });
        forgetJournals();
        w = std::make_unique<MainWindow>(clock);
        w->show();
        QTRY_VERIFY(!said.isEmpty());
        QVERIFY2(
            said.startsWith("Die Schnittstelle kann nicht eingestellt werden (/dev/ttyNOPE7: "),
            qPrintable(said));
        QVERIFY(said.endsWith("."));
        QVERIFY(!w->portOpen());
        auto* publishing = part<QLabel>(*w, "publishStatus");
        QTRY_VERIFY_WITH_TIMEOUT(publishing->text().startsWith("Online: keine Verbindung"), 10000);
        part<QTimer>(*w, "Timer1")->stop();
        makeReady(*w);
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        QVERIFY(running());
    }
};

TALFIX_TEST_MAIN(TestBarriers)
#include "test_barriers.moc"
