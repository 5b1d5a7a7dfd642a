// The light barriers: the step as a table over status words, and the real
// serial port on a pseudo-terminal whose modem lines the preloaded fakemodem
// library emulates.
#include "WindowHelpers.h"
#include "platform/AppError.h"
#include "platform/ModemPort.h"
#include "platform/StringGrid.h"
#include "timing/BarrierStep.h"
#include "timing/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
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

    void openWindow(int startMode = 0, int finishMode = 0) {
        QSettings s = testSettings();
        s.clear();
        s.setValue("COM", 2);
        s.setValue("ComName", m_slave);
        s.setValue("Kind", startMode);
        s.setValue("Kind2", finishMode);
        s.sync();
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

    void participant(const QString& number) {
        StringTable& t = part<StringGrid>(*w, "StringGrid1")->table();
        t.setCell(0, 1, number);
        part<QComboBox>(*w, "ComboBox2")->clear();
        part<QComboBox>(*w, "ComboBox2")->addItem(number);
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
            QVERIFY2(e.message().startsWith("Error setting port state (/dev/ttyNOPE7: "),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains("No such file"));
        }
        QVERIFY(!port.isOpen());
    }

    void barriersTimeARun() {
        openWindow();
        makeReady(*w);
        participant("7");
        setBarriers(true, false);
        tick(5);
        QVERIFY(running());
        tick(100); // stamped in the barrier's own tick: this tick shows 100 ms
        QCOMPARE(part<QLabel>(*w, "Label1")->text(), QString("00.00,10"));
        setBarriers(false, false);
        tick(45020);
        QCOMPARE(part<QLabel>(*w, "Label1")->text(), QString("00.45,12"));
        setBarriers(false, true);
        tick(7); // books the time of the previous tick
        QVERIFY(!running());
        QCOMPARE(part<StringGrid>(*w, "StringGrid1")->table().cell(4, 1), QString("00.45,12"));
        QCOMPARE(part<QLabel>(*w, "Label2")->text(), QString("00.45,12"));
    }

    void buttonStartIsStampedOneTickLater() {
        openWindow();
        makeReady(*w);
        w->startRun();
        tick(100);
        QCOMPARE(part<QLabel>(*w, "Label1")->text(), QString("00.00,00"));
    }

    void heldStartBarrierStartsTheNextRunAtOnce() {
        openWindow();
        makeReady(*w);
        setBarriers(true, false);
        tick(1);
        QVERIFY(running());
        tick(1000);
        w->finishRun(); // finished by hand, DSR still on
        QVERIFY(!running());
        tick(1);
        QVERIFY(running());
    }

    void lockedBarriersDoNothing() {
        openWindow();
        openStarterList(*w); // both barriers stay locked
        setBarriers(true, false);
        tick(1);
        QVERIFY(!running());
        part<QToolButton>(*w, "LS1_2")->click();
        tick(1);
        QVERIFY(running());

        setBarriers(false, true);
        tick(1);
        QVERIFY(running());                          // the finish barrier is locked
        QVERIFY(!w->barriers().state().finishArmed); // and its signal used up
        part<QToolButton>(*w, "LS2_2")->click();
        tick(1);
        QVERIFY(running()); // CTS still on: not re-armed
        setBarriers(false, false);
        tick(1);
        setBarriers(false, true);
        tick(1);
        QVERIFY(!running());
    }

    void settingsCommandClosesAndReopensThePort() {
        openWindow();
        makeReady(*w);
        w->startRun(); // F2 works during a run, too
        bool openWhileShown = true;
        onModal([&](QWidget* d) {
            openWhileShown = w->portOpen();
            QVERIFY(part<QToolButton>(*w, "OptionSB")->isChecked());
            d->findChild<QPushButton*>("Button2")->click(); // "Abbrechen"
        });
        QTest::keyClick(w->windowHandle(), Qt::Key_F2);
        QVERIFY(!openWhileShown);
        QVERIFY(w->portOpen());
        QVERIFY(!part<QToolButton>(*w, "OptionSB")->isChecked());
    }

    void missingPortIsReportedAndTheProgramCarriesOn() {
        QSettings s = testSettings();
        s.clear();
        s.setValue("COM", 2);
        s.setValue("ComName", "/dev/ttyNOPE7");
        s.sync();
        QString said;
        onModal([&](QWidget* d) {
            said = qobject_cast<QMessageBox*>(d)->text();
            qobject_cast<QMessageBox*>(d)->accept();
        });
        w = std::make_unique<MainWindow>(clock);
        w->show();
        QTRY_VERIFY(!said.isEmpty());
        QVERIFY2(said.startsWith("Error setting port state (/dev/ttyNOPE7: "), qPrintable(said));
        QVERIFY(said.endsWith("."));
        QVERIFY(!w->portOpen());
        part<QTimer>(*w, "Timer1")->stop();
        makeReady(*w);
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        QVERIFY(running());
    }
};

TALFIX_TEST_MAIN(TestBarriers)
#include "test_barriers.moc"
