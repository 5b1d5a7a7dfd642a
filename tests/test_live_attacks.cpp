#include "HttpGet.h"
#include "RaceAtTheTable.h"
#include "live/LiveServer.h"
#include "platform/Descriptors.h"
#include "protocol/Standings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The memory the process holds, in bytes; 0 where it cannot be read.
qint64 residentBytes() {
#ifdef Q_OS_LINUX
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
#else
    return 0;
#endif
}

// Clients that send request after request and never read an answer.
class Flood {
public:
    Flood(quint16 port, int clients, int addresses) {
        for (int i = 0; i < clients; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->setReadBufferSize(1); // takes nothing: the answers pile up in the system
            socket->bind(QHostAddress(QString("127.0.0.%1").arg(2 + i % addresses)));
            socket->connectToHost(QStringLiteral("127.0.0.1"), port);
            m_sockets.push_back(std::move(socket));
        }
    }
    void keepSending(int ms) {
        const QByteArray requests = QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n").repeated(100);
        QElapsedTimer sent;
        sent.start();
        while (sent.elapsed() < ms) {
            for (auto& s : m_sockets)
                if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 16'384)
                    s->write(requests);
            QTest::qWait(20);
        }
    }

private:
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

Standings manyRows(int count) {
    QList<ProtocolRow> rows;
    for (int i = 1; i <= count; ++i)
        rows << protocolRows({{QString::number(i), QString("Fahrer %1").arg(i), "A", "Verein",
                               "00.40,00", "00.41,00", "00.42,00"}});
    return standingsOf(rows, "Kistenrennen", false, "00.42,00");
}

} // namespace

class TestLiveAttacks : public RaceAtTheTable {
    Q_OBJECT
private slots:
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    // 64 clients from 16 addresses pipeline requests for a large page and never
    // read: once they are gone a spectator is served at once, and the memory
    // they took is given back.
    void pipeliningClientsThatNeverReadLeaveNoTrace() {
        LiveServer server;
        server.start(0);
        server.publish([] { return manyRows(1000); });
        QTRY_VERIFY(httpGet(server.port(), "/").body.contains("Fahrer 1000"));
        const qint64 before = residentBytes();
        {
            Flood flood(server.port(), 64, 16);
            flood.keepSending(10'000);
            QVERIFY(server.connectionCount() <= 64);
        }
        QElapsedTimer answered;
        answered.start();
        HttpAnswer page;
        while (page.status != 200 && answered.elapsed() < 2000)
            page = httpGet(server.port(), "/");
        QCOMPARE(page.status, 200);
        QVERIFY2(answered.elapsed() < 2000, qPrintable(QString::number(answered.elapsed())));
        QTRY_COMPARE(server.connectionCount(), 0);
        if (before > 0)
            QTRY_VERIFY2_WITH_TIMEOUT(
                residentBytes() < before + 20 * 1024 * 1024,
                qPrintable(
                    QString("%1 MB, before %2 MB").arg(residentBytes() >> 20).arg(before >> 20)),
                60'000);
    }

    // 256 connections from 16 addresses, held open without a request or with
    // a head that never ends, fill the server: a spectator is still answered,
    // the connection waiting longest making room, while the others hold.
    void spectatorsAreAnsweredWhileConnectionsAreHeld_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("idle") << QByteArray();
        QTest::newRow("slowloris") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX-Langsam: a");
    }
    void spectatorsAreAnsweredWhileConnectionsAreHeld() {
        QFETCH(QByteArray, sent);
        LiveServer server;
        server.start(0);
        server.publish([] { return manyRows(10); });
        QTRY_VERIFY(httpGet(server.port(), "/").body.contains("Fahrer 10"));
        constexpr int kHeld = 256;
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < kHeld; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QString("127.0.0.%1").arg(2 + i % 16)));
            socket->connectToHost(QStringLiteral("127.0.0.1"), server.port());
            QVERIFY(socket->waitForConnected(3000));
            socket->write(sent);
            socket->flush();
            held.push_back(std::move(socket));
        }
        QTRY_COMPARE(server.connectionCount(), kHeld);

        const HttpAnswer page = httpGet(server.port(), "/results.json");
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("Fahrer 10"));
        QTest::qWait(100);
        const auto open = std::count_if(held.begin(), held.end(), [](const auto& s) {
            s->waitForReadyRead(0); // sees a close that has come
            return s->state() == QAbstractSocket::ConnectedState;
        });
        QCOMPARE(open, kHeld - 1);
    }

    // With a limit of 150 open files and 256 visitors that hold their
    // connections, the operator still books and saves; and with no file left
    // at all, a file dialog says why instead of hanging.
    void theOperatorKeepsFilesWhateverVisitorsDo() {
#ifdef Q_OS_LINUX
        rlimit was{};
        getrlimit(RLIMIT_NOFILE, &was);
        rlimit low = was;
        low.rlim_cur = 150;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &was); });
        const quint16 port = freeServerPort();
        testSettings().setValue("LivePort", port);
        startProgram();
        takeOver({{"7", "Anna Berg"}, { "9", "Ben Kurz" }});

        // The visitors in a process of their own, with files enough for all of them.
        QProcess visitors;
        visitors.start("bash", {"-c", QString("ulimit -n 1024; for i in $(seq 256); do "
                                              "exec {fd}<>/dev/tcp/127.0.0.1/%1 || true; done; "
                                              "echo fertig; sleep 60")
                                          .arg(port)});
        QVERIFY(visitors.waitForReadyRead(10'000));
        QCOMPARE(visitors.readAll().trimmed(), QByteArray("fertig"));
        const auto stopVisitors = qScopeGuard([&] {
            visitors.kill();
            visitors.waitForFinished();
        });
        QTest::qWait(200);
        QVERIFY2(freeDescriptors() >= kReservedDescriptors - 32,
                 qPrintable(QString::number(freeDescriptors())));

        run("7", 45123);
        QCOMPARE(protocol().cell(4, 1), QString("00.45,12"));
        QVERIFY(savedProtocol("gespeichert.txt").contains("00.45,12"));

        // Files taken until fewer are left than a dialog may need.
        std::vector<int> taken;
        while (freeDescriptors() >= kDescriptorsForAFile)
            taken.push_back(::open("/dev/null", O_RDONLY));
        const auto release = qScopeGuard([&] {
            for (int fd : taken)
                ::close(fd);
        });
        QString said;
        answerErrorBox(&said);
        QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY2(said.startsWith("Das Programm hat zu viele Dateien und Verbindungen offen"),
                     qPrintable(said));
        run("9", 47010); // and the timing goes on
        QCOMPARE(protocol().cell(4, 2), QString("00.47,01"));
#else
        QSKIP("the limit of open files is Linux's");
#endif
    }
};

TALFIX_TEST_MAIN(TestLiveAttacks)
#include "test_live_attacks.moc"
