// Publishing over a link that fails: cut for 20 s with bookings meanwhile,
// or stalled; each kind of server, the real one behind a proxy that breaks
// the link on command.
#include "TestSupport.h"
#include "publish/CurlTransfer.h"
#include "publish/Publisher.h"

#include "PublishServers.h"
#include "live/LivePage.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <thread>

class TestPublishLink : public QObject {
    Q_OBJECT
private slots:
    void aCutLinkCatchesUpWithTheNewestState_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : serverKinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    // The publishing thread: only the newest state goes up. With the link cut
    // for 20 s and 15 bookings meanwhile, the newest state is on the server
    // within one step of the back-off after the link is back.
    void aCutLinkCatchesUpWithTheNewestState() {
        QFETCH(QString, kind);
        QString missing = FaultProxy::missing();
        const auto server = missing.isEmpty() ? serverFor(kind, missing) : nullptr;
        if (!server)
            SKIP_OR_FAIL(missing);
        FaultProxy link(server->port());
        const PublishSettings s = behind(link, *server);
        Publisher publisher;
        QString said;
        connect(&publisher, &Publisher::statusChanged, this, [&](const QString& t) { said = t; });
        publisher.configure(s);
        for (int i = 1; i <= 5; ++i)
            publisher.publish([i] { return titled(QStringLiteral("Stand %1").arg(i)); });
        QTRY_COMPARE_WITH_TIMEOUT(titleIn(server->file("results.json")), QString("Stand 5"), 10000);
        QCOMPARE(server->file("live.css"), liveStyle());
        QVERIFY(server->file("index.html").contains(">Stand 5<")); // the page names the new title
        // The server shows the file a moment before the upload has ended.
        QTRY_VERIFY2(said.startsWith("Online: ") && said.endsWith(" veröffentlicht"),
                     qPrintable(said));

        link.cut();
        for (int i = 6; i <= 20; ++i) {
            publisher.publish([i] { return titled(QStringLiteral("Stand %1").arg(i)); });
            QTest::qWait(20000 / 15);
        }
        QVERIFY2(said.startsWith("Online: keine Verbindung seit "), qPrintable(said));
        QCOMPARE(titleIn(server->file("results.json")), QString("Stand 5"));
        const int step = said.section("nächster Versuch in ", 1).section(' ', 0, 0).toInt();
        QVERIFY(step >= 0 && step <= 30);
        QElapsedTimer back;
        back.start();
        link.pass();
        QTRY_COMPARE_WITH_TIMEOUT(titleIn(server->file("results.json")), QString("Stand 20"),
                                  40000);
        QVERIFY2(
            back.elapsed() <= (step + 3) * 1000,
            qPrintable(
                QString("%1 ms after the link was back, step %2 s").arg(back.elapsed()).arg(step)));
        QTRY_VERIFY(said.endsWith(" veröffentlicht"));
    }

    // A link that takes the connection but carries nothing ends the try and
    // is tried again; ending the program does not wait for it.
    void aStalledLinkEndsTheTry() {
        QString missing = WebDavServer::missing() + FaultProxy::missing();
        if (!missing.isEmpty())
            SKIP_OR_FAIL(missing);
        WebDavServer server;
        FaultProxy link(server.port());
        const PublishSettings s = behind(link, server);
        auto publisher = std::make_unique<Publisher>();
        QString said;
        connect(publisher.get(), &Publisher::statusChanged, this,
                [&](const QString& t) { said = t; });
        publisher->configure(s);
        publisher->publish([] { return titled("Stand 1"); });
        QTRY_COMPARE_WITH_TIMEOUT(titleIn(server.file("results.json")), QString("Stand 1"), 10000);
        link.stall();
        publisher->publish([] { return titled("Stand 2"); });
        QTRY_VERIFY_WITH_TIMEOUT(said.startsWith("Online: keine Verbindung seit "), 30000);
        publisher->publish([] { return titled("Stand 3"); });
        link.pass();
        QTRY_COMPARE_WITH_TIMEOUT(titleIn(server.file("results.json")), QString("Stand 3"), 40000);

        link.stall();
        publisher->publish([] { return titled("Stand 4"); });
        QTest::qWait(3000); // the upload hangs in the stalled link
        QElapsedTimer ending;
        ending.start();
        publisher.reset();
        QVERIFY2(ending.elapsed() < 3000, qPrintable(QString::number(ending.elapsed())));
    }

    // A server that sends two bytes a second (past its handshake): a try ends
    // within its limit, one under way is named as late, and new settings
    // naming a good server end it and publish at once.
    void aTricklingServerHoldsNoUpload() {
        QString missing = FaultProxy::missing();
        const auto server = missing.isEmpty() ? serverFor("S3", missing) : nullptr;
        if (!server)
            SKIP_OR_FAIL(missing);
        FaultProxy link(server->port());
        link.trickle();
        const PublishSettings slow = behind(link, *server);
        UploadResult alone;
        QElapsedTimer took;
        took.start();
        std::thread direct([&] { alone = makeUploadTarget(slow)->upload(resultsFile({}, 1)); });
        const auto joined = qScopeGuard([&] {
            if (direct.joinable())
                direct.join();
        });

        Publisher publisher;
        QString said;
        connect(&publisher, &Publisher::statusChanged, this, [&](const QString& t) { said = t; });
        publisher.configure(slow);
        publisher.publish([] { return titled("Stand 1"); });
        QTRY_VERIFY_WITH_TIMEOUT(said.startsWith("Online: verspätet – das Hochladen läuft seit "),
                                 15000);
        QElapsedTimer changed;
        changed.start();
        publisher.configure(server->settings());
        QTRY_COMPARE_WITH_TIMEOUT(titleIn(server->file("results.json")), QString("Stand 1"), 10000);
        QVERIFY2(changed.elapsed() < 4000, qPrintable(QString::number(changed.elapsed())));
        QTRY_VERIFY(said.endsWith(" veröffentlicht"));

        direct.join();
        const qint64 tookMs = took.elapsed();
        QVERIFY(!alone.ok && !alone.hard); // tried again later
        QCOMPARE(alone.reason, QString("Der Server ist zu langsam (nach 15 s abgebrochen)"));
        QVERIFY2(tookMs < transferLimitMs(0) + 3000, qPrintable(QString::number(tookMs)));
    }
};

TALFIX_TEST_MAIN(TestPublishLink)
#include "test_publish_link.moc"
