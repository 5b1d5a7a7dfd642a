// The Windows side of the light barriers, under Wine: COM9 is a
// pseudo-terminal whose modem lines the preloaded fakemodem keeps in a file
// (tests/wine_com.sh sets this up); the test switches them by writing that file.
#include "TestSupport.h"
#include "platform/ModemPort.h"
#include "timing/BarrierWatcher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

namespace {

// The Linux bits the fakemodem keeps.
constexpr int kDtr = 0x002, kCts = 0x020, kCarrier = 0x040, kRing = 0x080, kDsr = 0x100;

const QString kPort = QStringLiteral("COM9");

QString controlFile() {
    return QStringLiteral("Z:") + qEnvironmentVariable("FAKEMODEM_CONTROL");
}

// The lines are the file's first int, as a script writes them.
void setLines(int bits) {
    QFile file(controlFile());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint32 word = bits;
    QCOMPARE(file.write(reinterpret_cast<const char*>(&word), sizeof word), qint64(sizeof word));
}

int lines() {
    QFile file(controlFile());
    qint32 word = -1;
    if (file.open(QIODevice::ReadOnly))
        file.read(reinterpret_cast<char*>(&word), sizeof word);
    return word;
}

} // namespace

class TestBarriersWine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(lines() >= 0, "run by tests/wine_com.sh"); }
    void init() { setLines(0); }

    void portRaisesDtrAndReadsTheLines() {
        ModemPort port;
        port.open(kPort);
        QVERIFY(lines() & kDtr);
        setLines(kDtr | kDsr);
        QCOMPARE(port.status(), std::optional<quint32>(kDsrOn));
        setLines(kCts | kDsr | kRing | kCarrier);
        QCOMPARE(port.status(), std::optional<quint32>(kCtsOn | kDsrOn | kRingOn | kCarrierOn));
        port.close();
        QCOMPARE(port.status(), std::nullopt);
    }

    void missingPortIsNamed() {
        ModemPort port;
        QString reason;
        QVERIFY(!port.tryOpen("COM77", reason));
        QVERIFY2(reason.startsWith("Die Schnittstelle kann nicht eingestellt werden (COM77: "),
                 qPrintable(reason));
        QVERIFY(!port.isOpen());
    }

    // The thread waits for the system to report a change and stamps it at once;
    // a short pulse is seen too; closing wakes the waiting thread.
    void watcherStampsEveryChange() {
        SteadyClock clock;
        BarrierWatcher watcher(clock);
        watcher.setModes(0, 0);
        QSignalSpy fired(&watcher, &BarrierWatcher::fired);
        watcher.openPort(2, kPort);
        QTRY_COMPARE(watcher.way(), QString("Flanken vom Treiber, Priorität zeitkritisch"));

        const qint64 before = clock.nowMs();
        setLines(kDsr);
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(fired[0][0].value<BarrierCall>(), BarrierCall::Start);
        const qint64 stamp = fired[0][1].toLongLong();
        QVERIFY2(stamp >= before && stamp - before < 100,
                 qPrintable(QString("stamped %1 ms after the change").arg(stamp - before)));

        setLines(kDsr | kCts);
        QTRY_COMPARE(fired.count(), 2);
        QCOMPARE(fired[1][0].value<BarrierCall>(), BarrierCall::Finish);

        // Off, then a pulse of a few milliseconds on the start line.
        setLines(0);
        QTest::qWait(50);
        setLines(kDsr);
        QThread::msleep(5);
        setLines(0);
        QTRY_COMPARE(fired.count(), 3);
        QCOMPARE(fired[2][0].value<BarrierCall>(), BarrierCall::Start);

        QElapsedTimer closing;
        closing.start();
        watcher.close();
        QVERIFY(!watcher.isOpen());
        QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
    }
};

TALFIX_TEST_MAIN(TestBarriersWine)
#include "test_barriers_wine.moc"
