// Publishing the results to the web: when uploads start, how they are
// coalesced, how a link that is down is tried again, and what the status bar says.
#include "TestSupport.h"
#include "publish/CurlTransfer.h"
#include "publish/PublishSchedule.h"
#include "publish/PublishedFiles.h"
#include "publish/Publisher.h"
#include "publish/SecretStore.h"
#include "publish/WebDavTarget.h"

#include "PublishServers.h"

#include "live/LivePage.h"
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

// A small file system over a server's folder, filled up; gone again with it.
class FullDisk {
public:
    static inline const QString kFiller = QStringLiteral(".filler");
    explicit FullDisk(const QString& folder)
        : m_folder(folder) {
        QDir().mkpath(folder);
        m_mounted = QProcess::execute(
                        "mount", {"-t", "tmpfs", "-o", "size=64k,mode=1777", "tmpfs", folder}) == 0;
        QFile filler(folder + '/' + kFiller);
        if (m_mounted && filler.open(QIODevice::WriteOnly))
            while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
            }
    }
    ~FullDisk() {
        if (m_mounted)
            QProcess::execute("umount", {"-l", m_folder}); // lazily: a server may hold it
    }
    bool isFull() const {
        const QString path = m_folder + "/.probe";
        bool full = false;
        if (QFile probe(path); m_mounted && probe.open(QIODevice::WriteOnly))
            full = probe.write(QByteArray(8192, 'x')) < 8192 || !probe.flush();
        QFile::remove(path);
        return full;
    }
    // Mounting needs root, as the FTP server does.
    static bool canBeMade() {
#ifdef Q_OS_WIN
        return false;
#else
        return geteuid() == 0;
#endif
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

const QDateTime kAt(QDate(2026, 12, 18), QTime(14, 2, 30));

PublishSettings plainly(const QUrl& address, bool plainAllowed = true) {
    PublishSettings s;
    s.address = address;
    s.plainAllowed = plainAllowed;
    return s;
}

} // namespace

class TestPublish : public QObject {
    Q_OBJECT
private slots:
    // Changes while an upload is under way make one more, two seconds after
    // the last start at the earliest; nothing waits, nothing starts.
    void onlyTheNewestStateGoesUp() {
        PublishSchedule s;
        QVERIFY(!s.nextStartAt());
        s.changed();
        QCOMPARE(*s.nextStartAt(), 0); // at once
        s.started(10'000);
        s.changed();
        s.changed();
        s.changed();
        QVERIFY(!s.nextStartAt()); // one at a time
        s.succeeded(kAt);
        QCOMPARE(*s.nextStartAt(), 12'000);
        s.started(12'000);
        s.succeeded(kAt);
        QVERIFY(!s.nextStartAt()); // the three changes went up as one
        QCOMPARE(s.statusText(12'500), QString("Online: 14:02:30 veröffentlicht"));
    }

    void aLateTryIsNamed_data() {
        QTest::addColumn<bool>("publishedBefore");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("status");
        QTest::newRow("under way, not late")
            << true << qint64(59'999) << "Online: 14:02:30 veröffentlicht";
        QTest::newRow("late") << true << qint64(62'500)
                              << "Online: verspätet – das Hochladen läuft seit 12 s (zuletzt "
                                 "14:02:30 veröffentlicht)";
        QTest::newRow("late, the first")
            << false << qint64(250'000) << "Online: verspätet – das Hochladen läuft seit 200 s";
    }
    // A try that takes long is named as late, not hidden behind the last success.
    void aLateTryIsNamed() {
        QFETCH(bool, publishedBefore);
        QFETCH(qint64, now);
        QFETCH(QString, status);
        PublishSchedule s;
        s.changed();
        if (publishedBefore) {
            s.started(0);
            s.succeeded(kAt);
            s.changed();
        }
        s.started(50'000);
        QCOMPARE(s.statusText(now), status);
    }

    // Every transfer has an overall limit, longer for a longer file: a
    // server that trickles holds no upload for the whole race.
    void everyTransferHasALimit_data() {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("no body") << qsizetype(0) << qint64(15'000);
        QTest::newRow("results of 200 participants") << qsizetype(64 * 1024) << qint64(19'000);
        QTest::newRow("a result list of 2 MB") << qsizetype(2 * 1024 * 1024) << qint64(143'000);
    }
    void everyTransferHasALimit() {
        QFETCH(qsizetype, bytes);
        QFETCH(qint64, limit);
        QCOMPARE(transferLimitMs(bytes), limit);
    }

    // A link that is down is tried again after 1, 2, 4 … 30 s, with or
    // without a newer state; once it is back, the status says so.
    void aLinkDownIsTriedAgainWithGrowingPauses() {
        PublishSchedule s;
        s.changed();
        qint64 now = 0;
        QList<qint64> waits;
        for (int i = 0; i < 8; ++i) {
            s.started(now);
            QVERIFY(!s.failed(now, kAt, false, "Keine Verbindung"));
            waits << *s.nextStartAt() - now;
            now = *s.nextStartAt();
        }
        QCOMPARE(waits, QList<qint64>({2000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
        QCOMPARE(s.statusText(now - 7'200),
                 QString("Online: keine Verbindung seit 14:02 – nächster Versuch in 8 s"));
        s.started(now);
        s.succeeded(kAt.addSecs(95));
        s.changed();
        QCOMPARE(*s.nextStartAt(), now + 2000); // the pauses begin anew
        QCOMPARE(s.statusText(now), QString("Online: 14:04:05 veröffentlicht"));
    }

    // A password refused is said once, stays in the status bar and stops
    // publishing until the settings change.
    void aHardErrorStopsUntilTheSettingsChange() {
        PublishSchedule s;
        s.changed();
        s.started(0);
        QVERIFY(s.failed(0, kAt, true, "Anmeldung abgelehnt"));
        s.changed();
        QVERIFY(!s.nextStartAt());
        QCOMPARE(s.statusText(0), QString("Online: Anmeldung abgelehnt"));
        s.reset();
        QCOMPARE(*s.nextStartAt(), 2000);
        s.started(2000);
        QVERIFY(s.failed(2000, kAt, true, "Anmeldung abgelehnt")); // said again after a change
    }

    // The folder that goes up is the live results' page, complete: it names
    // its files relative to itself, the results carry their version, and a
    // cache in between keeps the results only briefly.
    void theFolderIsTheSpectatorsPage() {
        Standings results;
        results.title = "Kistenrennen";
        results.overall << Standing{"1", "7", "Anna Berg", "A", "SC", "", "00.41,00", "", ""};
        const QList<PublishedFile> page = pageFiles(results, 5);
        QCOMPARE(page.size(), 3);
        QCOMPARE(page[0].name, QString("index.html"));
        QVERIFY(page[0].bytes.contains("<script src=\"live.js\" defer>"));
        QVERIFY(page[0].bytes.contains("<td>Anna Berg</td>"));
        QCOMPARE(page[1].name, QString("live.js"));
        QVERIFY(page[1].bytes.contains("fetch(\"results.json\""));
        QCOMPARE(page[2].name, QString("live.css"));
        QVERIFY(page[2].bytes.size() > 100);
        const PublishedFile json = resultsFile(results, 5);
        QCOMPARE(json.name, QString("results.json"));
        QCOMPARE(json.contentType, QByteArray("application/json; charset=utf-8"));
        QCOMPARE(json.cacheControl, QByteArray("public, max-age=3"));
        const QJsonObject parsed = QJsonDocument::fromJson(json.bytes).object();
        QCOMPARE(parsed["version"].toString(), QString("5"));
        QCOMPARE(parsed["title"].toString(), QString("Kistenrennen"));
    }

    void everyTargetGetsWholeFiles_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : serverKinds() + QStringList{"S3 (s3rver)"})
            QTest::newRow(qPrintable(kind)) << kind;
    }
    // Each kind of server: the page and the results go up, each file under a
    // temporary name and then into place; a reader in a tight loop never sees
    // half a file, and no temporary file is left.
    void everyTargetGetsWholeFiles() {
        QFETCH(QString, kind);
        QString missing;
        const auto server = serverFor(kind, missing);
        if (!server)
            SKIP_OR_FAIL(missing);
        QVERIFY(server->answers());
        const auto target = makeUploadTarget(trusted(*server));
        Standings results = titled("Kistenrennen");
        for (const PublishedFile& file : pageFiles(results, 1)) {
            const UploadResult r = target->upload(file);
            QVERIFY2(r.ok, qPrintable(r.reason));
        }
        QCOMPARE(server->file("live.js"), liveScript());
        std::atomic<bool> done = false;
        std::atomic<int> torn = 0, read = 0;
        std::thread reader([&] {
            // An object store replaces an object whole by its own promise; the
            // test store's files on disk do not show it.
            while (!done && !kind.startsWith("S3")) {
                const QByteArray json = server->file("results.json");
                if (json.isEmpty())
                    continue; // missing for a moment where the server cannot replace a file
                ++read;
                if (QJsonDocument::fromJson(json).isNull())
                    ++torn;
            }
        });
        for (int version = 1; version <= 30; ++version) {
            results.title = QStringLiteral("Kistenrennen %1 ").arg(version) + QString(4000, 'x');
            const UploadResult r = target->upload(resultsFile(results, version));
            QVERIFY2(r.ok, qPrintable(r.reason));
        }
        done = true;
        reader.join();
        QCOMPARE(torn.load(), 0);
        QVERIFY(read > 0 || kind.startsWith("S3"));
        QCOMPARE(
            QJsonDocument::fromJson(server->file("results.json")).object()["version"].toString(),
            QString("30"));
        QCOMPARE(server->files(),
                 QStringList({"index.html", "live.css", "live.js", "results.json"}));
    }

    void refusalsAreNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("WebDAV, certificate not trusted")
            << "WebDAV"
            << "no CA"
            << "Das Zertifikat des Servers ist nicht vertrauenswürdig";
        QTest::newRow("WebDAV, wrong password")
            << "WebDAV"
            << "wrong secret"
            << "Anmeldung abgelehnt (Benutzer oder Passwort falsch)";
        QTest::newRow("FTPS, certificate not trusted")
            << "FTPS"
            << "no CA"
            << "Das Zertifikat des Servers ist nicht vertrauenswürdig";
        QTest::newRow("FTPS, wrong password")
            << "FTPS"
            << "wrong secret"
            << "Anmeldung abgelehnt (Benutzer oder Passwort falsch)";
        QTest::newRow("S3, wrong secret key") << "S3"
                                              << "wrong secret"
                                              << "Anmeldung abgelehnt (Geheimschlüssel falsch)";
        QTest::newRow("FTP without TLS to a server that requires it")
            << "FTPS"
            << "no TLS"
            << "Der Server verlangt Verschlüsselung (TLS) – die Adresse mit ftps:// angeben";
        QTest::newRow("S3 (s3rver), wrong secret key")
            << "S3 (s3rver)"
            << "wrong secret"
            << "Anmeldung abgelehnt (Geheimschlüssel falsch)";
        QTest::newRow("S3, unknown access key") << "S3"
                                                << "wrong user"
                                                << "Den Zugangsschlüssel kennt der Speicher nicht";
        QTest::newRow("SFTP, key not authorised")
            << "SFTP"
            << "wrong user"
            << "Anmeldung abgelehnt (Benutzer oder Passwort falsch)";
        QTest::newRow("SFTP, host key not known") << "SFTP"
                                                  << "unknown host"
                                                  << "Der Server ist noch unbekannt (Schlüssel %1)";
    }
    // What only a change of the settings mends is hard, and named.
    void refusalsAreNamed() {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(QString, reason);
        QString missing;
        const auto server = serverFor(kind, missing);
        if (!server)
            SKIP_OR_FAIL(missing);
        PublishSettings s = trusted(*server);
        if (change == "no CA")
            s.caFile.clear();
        else if (change == "wrong secret")
            s.secret = "falsch";
        else if (change == "wrong user")
            s.user = "niemand";
        else if (change == "unknown host")
            s.acceptedHostKey.clear();
        else if (change == "no TLS") {
            s.address.setScheme("ftp");
            s.plainAllowed = true;
        }
        const UploadResult r = makeUploadTarget(s)->upload(resultsFile(Standings(), 1));
        QVERIFY(!r.ok);
        QVERIFY(r.hard);
        if (change == "unknown host") {
            const QString key = static_cast<const SftpServer&>(*server).hostKeyFingerprint();
            QVERIFY2(r.reason.startsWith(reason.arg(key)), qPrintable(r.reason));
            QCOMPARE(r.unknownHostKey, key);
        } else {
            QCOMPARE(r.reason, reason);
        }
        QVERIFY(server->file("results.json").isEmpty());
    }

    void aFullDiskIsNamedAndLeavesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("SFTP") << "SFTP";
        QTest::newRow("FTPS") << "FTPS";
    }
    // A server whose disk is full: named as such (hard, so told once), and no
    // temporary file is left there.
    void aFullDiskIsNamedAndLeavesNothing() {
        QFETCH(QString, kind);
        QString missing =
            FullDisk::canBeMade() ? QString() : QStringLiteral("a full disk needs root");
        const auto server = missing.isEmpty() ? serverFor(kind, missing) : nullptr;
        if (!server)
            SKIP_OR_FAIL(missing);
        const FullDisk full(server->folder());
        QVERIFY(full.isFull());
        const UploadResult r =
            makeUploadTarget(trusted(*server))->upload(resultsFile(titled(QString(30000, 'x')), 1));
        QVERIFY(!r.ok);
        QVERIFY(r.hard);
        QCOMPARE(r.reason, QString("Auf dem Server ist kein Platz mehr"));
        QCOMPARE(server->files(), QStringList{FullDisk::kFiller});
    }

    void aRedirectIsNamed_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
        QTest::newRow("301") << 301;
    }
    // A web server that sends the file elsewhere is not followed: the
    // operator learns the address is not the right one.
    void aRedirectIsNamed() {
        QFETCH(int, status);
        QTcpServer web;
        QVERIFY(web.listen(QHostAddress::LocalHost));
        UploadResult r;
        std::thread upload([&] {
            r = makeUploadTarget(
                    plainly(QUrl(
                        QStringLiteral("http://127.0.0.1:%1/ergebnisse/").arg(web.serverPort()))))
                    ->upload(resultsFile(Standings(), 1));
        });
        const auto joined = qScopeGuard([&] {
            if (upload.joinable())
                upload.join();
        });
        QVERIFY(web.waitForNewConnection(10000));
        QTcpSocket* client = web.nextPendingConnection();
        QByteArray request;
        while (!request.contains("\r\n\r\n") && client->waitForReadyRead(10000))
            request += client->readAll();
        client->write(QStringLiteral("HTTP/1.1 %1 Umgezogen\r\nLocation: "
                                     "https://example.org/ergebnisse/results.json\r\n"
                                     "Content-Length: 0\r\nConnection: close\r\n\r\n")
                          .arg(status)
                          .toLatin1());
        client->waitForBytesWritten(10000);
        client->disconnectFromHost();
        upload.join();
        QVERIFY(!r.ok && r.hard);
        QCOMPARE(r.reason, QStringLiteral("Der Server leitet auf eine andere Adresse um (%1) – die "
                                          "Adresse in den Einstellungen prüfen")
                               .arg(status));
    }

    void aSecretIsKeptByTheServersPort_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("former");
        QTest::newRow("no port") << "sftp://example.org/ergebnisse/"
                                 << "Veröffentlichen sftp://verein@example.org"
                                 << "Veröffentlichen sftp://verein@example.org";
        QTest::newRow("a port") << "sftp://example.org:2222/ergebnisse/"
                                << "Veröffentlichen sftp://verein@example.org:2222"
                                << "Veröffentlichen sftp://verein@example.org";
    }
    // Two servers on one host keep a secret each; one stored before the port was
    // named is still found, and kept under the new name too.
    void aSecretIsKeptByTheServersPort() {
        QFETCH(QString, address);
        QFETCH(QString, account);
        QFETCH(QString, former);
        PublishSettings s;
        s.address = QUrl(address);
        s.user = "verein";
        QCOMPARE(secretAccount(s), account);
        QCOMPARE(formerSecretAccount(s), former);
        SecretStore store;
        store.write(former, "alt");
        std::optional<QString> found;
        store.read(account, former, [&](std::optional<QString> secret) { found = secret; });
        QTRY_VERIFY(found.has_value());
        QCOMPARE(*found, QString("alt"));
        found.reset();
        store.read(account, [&](std::optional<QString> secret) { found = secret; });
        QTRY_COMPARE(found.value_or("keines"), QString("alt"));
    }

    // Once confirmed, an SSH server's key is known: the next upload needs no confirmation,
    // and a server that then shows another key is refused.
    void aConfirmedHostKeyIsKept() {
        QString missing;
        const auto server = serverFor("SFTP", missing);
        if (!server)
            SKIP_OR_FAIL(missing);
        QVERIFY(makeUploadTarget(trusted(*server))->upload(resultsFile(Standings(), 1)).ok);
        PublishSettings s = server->settings();
        QVERIFY(s.acceptedHostKey.isEmpty());
        QVERIFY(makeUploadTarget(s)->upload(resultsFile(Standings(), 2)).ok);
        QFile known(s.knownHosts);
        QVERIFY(known.open(QIODevice::ReadWrite));
        QByteArray line = known.readAll();
        // The port is named, as OpenSSH names it: another server of the host has its own key.
        const QByteArray host = QStringLiteral("[127.0.0.1]:%1 ").arg(server->port()).toUtf8();
        QVERIFY2(line.startsWith(host) && line.count('\n') == 1, line.constData());
        const int key = line.indexOf("AAAA");
        QVERIFY(key > 0);
        line[key + 30] = line[key + 30] == 'A' ? 'B' : 'A'; // another key for the same host
        known.resize(0);
        known.write(line);
        known.close();
        const UploadResult r = makeUploadTarget(s)->upload(resultsFile(Standings(), 3));
        QVERIFY(!r.ok && r.hard);
        QVERIFY2(r.reason.startsWith("Der Schlüssel des Servers hat sich geändert"),
                 qPrintable(r.reason));
    }

    // What WebDAV servers refuse, and a link that is down.
    void webDavFailuresAreNamed() {
        const QString missing = WebDavServer::missing();
        if (!missing.isEmpty())
            SKIP_OR_FAIL(missing);
        WebDavServer server;
        const PublishedFile json = resultsFile(Standings(), 1);
        const UploadResult refused = WebDavTarget(server.settingsFor("readonly")).upload(json);
        QVERIFY(!refused.ok && refused.hard);
        QCOMPARE(refused.reason,
                 QString("Der Server nimmt in diesem Ordner keine Dateien an (kein WebDAV?)"));
        // A server that takes the file but will not move it: the temporary file goes again.
        const UploadResult unmoved = WebDavTarget(server.settingsFor("nomove")).upload(json);
        QVERIFY(!unmoved.ok && unmoved.hard);
        QCOMPARE(server.filesIn("nomove"), QStringList());
        PublishSettings plain = plainly(server.settings().address, false);
        plain.address.setScheme("http");
        const UploadResult refusedPlain = WebDavTarget(plain).upload(json);
        QVERIFY(!refusedPlain.ok && refusedPlain.hard);
        QCOMPARE(refusedPlain.reason, QString("Unverschlüsselt (http) nur, wenn es erlaubt ist"));
        PublishSettings gone = server.settings();
        gone.address.setPort(freePort());
        const UploadResult down = WebDavTarget(gone).upload(json);
        QVERIFY(!down.ok && !down.hard); // tried again later
        QCOMPARE(down.reason, QString("Der Server nimmt keine Verbindung an"));
    }

    // A folder's address typed without its "/" still names the folder, not its parent.
    void aFolderWithoutItsSlashIsTheFolder() {
        const QString missing = WebDavServer::missing();
        if (!missing.isEmpty())
            SKIP_OR_FAIL(missing);
        WebDavServer server;
        PublishSettings s = server.settings();
        s.address.setPath("/results");
        const UploadResult r =
            makeUploadTarget(s)->upload(resultsFile(titled("Ohne Schrägstrich"), 1));
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(titleIn(server.file("results.json")), QString("Ohne Schrägstrich"));
    }

    // A hard failure is told once; the settings given again ("OK" once more,
    // after the server was put right) try again.
    void aHardFailureIsToldOnceAndTriedAgainWithTheSettings() {
        const QString missing = WebDavServer::missing();
        if (!missing.isEmpty())
            SKIP_OR_FAIL(missing);
        WebDavServer server;
        PublishSettings s = server.settings();
        s.secret = "falsch";
        s.spacingSeconds = 1;
        Publisher publisher;
        QStringList told;
        connect(&publisher, &Publisher::failedHard, this, [&](const QString& r) { told << r; });
        publisher.configure(s);
        for (int i = 1; i <= 3; ++i) {
            publisher.publish([i] { return titled(QStringLiteral("Stand %1").arg(i)); });
            QTest::qWait(1200);
        }
        QCOMPARE(told, QStringList{"Anmeldung abgelehnt (Benutzer oder Passwort falsch)"});
        publisher.configure(s);
        QTRY_COMPARE(told.size(), 2);
        s.secret = "geheim";
        publisher.configure(s);
        QTRY_COMPARE_WITH_TIMEOUT(titleIn(server.file("results.json")), QString("Stand 3"), 10000);
    }

    // Asked for, the result list goes up as a PDF beside the page, again when the results change.
    void theResultListGoesUpWhereAskedFor() {
        const QString missing = WebDavServer::missing();
        if (!missing.isEmpty())
            SKIP_OR_FAIL(missing);
        WebDavServer server;
        PublishSettings s = server.settings();
        s.resultListPdf = true;
        s.spacingSeconds = 1;
        Publisher publisher;
        publisher.configure(s);
        const auto withTotal = [](const QString& total) {
            Standings r = titled("Kistenrennen");
            r.overall << Standing{"1", "7", "Anna Berg", "A", "SC", "", "00.41,00", "", total};
            r.classes << ClassStandings{"A", r.overall};
            return r;
        };
        publisher.publish([=] { return withTotal("00.41,00"); });
        QTRY_VERIFY_WITH_TIMEOUT(server.file("ergebnisliste.pdf").startsWith("%PDF"), 15000);
        const QByteArray first = server.file("ergebnisliste.pdf");
        publisher.publish([=] { return withTotal("00.40,00"); });
        QTRY_VERIFY_WITH_TIMEOUT(server.file("ergebnisliste.pdf") != first, 15000);
        QVERIFY(server.file("ergebnisliste.pdf").startsWith("%PDF"));
    }
};

TALFIX_TEST_MAIN(TestPublish)
#include "test_publish.moc"
