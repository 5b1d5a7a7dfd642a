// Publishing the results to the web: when uploads start, how they are
// coalesced, how a link that is down is tried again, and what the status bar says.
#include "TestSupport.h"
#include "publish/PublishSchedule.h"
#include "publish/PublishedFiles.h"
#include "publish/WebDavTarget.h"

#include "live/LivePage.h"
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

const QDateTime kAt(QDate(2026, 12, 18), QTime(14, 2, 30));

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// nginx with WebDAV on a loopback port, serving a folder of its own, in one
// process that ends with the test: no service of the system is touched.
class WebDavServer {
public:
    static QString nginx() {
        return QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/bin"});
    }
    // Why there is none here, if there is none.
    static const char* missing() {
#ifdef Q_OS_WIN
        return "the test servers are started on the Linux side only so far";
#else
        return nginx().isEmpty() ? "nginx is not installed (tools/test-packages.txt)" : nullptr;
#endif
    }

    WebDavServer() {
        QDir().mkpath(m_dir.filePath("site/results"));
        QDir().mkpath(m_dir.filePath("site/nomove"));
        QDir().mkpath(m_dir.filePath("body"));
        m_port = freePort();
        QFile conf(m_dir.filePath("nginx.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral(
                       "daemon off; master_process off; pid %1/nginx.pid; error_log %1/error.log;\n"
                       "events {}\n"
                       "http { access_log off; client_body_temp_path %1/body;\n"
                       "  server { listen 127.0.0.1:%2; root %1/site;\n"
                       "    location /results/ { dav_methods PUT MOVE DELETE; }\n"
                       "    location /nomove/ { dav_methods PUT DELETE; }\n"
                       "    location /readonly/ { } } }\n")
                       .arg(m_dir.path())
                       .arg(m_port)
                       .toUtf8());
        conf.close();
        m_nginx.start(nginx(), {"-c", conf.fileName(), "-e", m_dir.filePath("error.log")});
        m_nginx.waitForStarted();
        for (int i = 0; i < 100 && !answers(); ++i)
            QThread::msleep(20);
    }
    ~WebDavServer() {
        m_nginx.kill();
        m_nginx.waitForFinished();
    }
    bool answers() const {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        return s.waitForConnected(100);
    }
    QUrl folder(const QString& name = "results") const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_port).arg(name));
    }
    QByteArray file(const QString& name) const {
        QFile f(m_dir.filePath("site/results/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList files(const QString& folder = "results") const {
        return QDir(m_dir.filePath("site/" + folder)).entryList(QDir::Files | QDir::Hidden);
    }

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_nginx;
};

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

    // Up to a WebDAV folder: each file under a temporary name, then moved over
    // the old one; a reader in a tight loop never sees half a file.
    void aWebDavFolderGetsWholeFiles() {
        if (const char* why = WebDavServer::missing())
            QSKIP(why);
        WebDavServer server;
        QVERIFY(server.answers());
        const WebDavTarget target(server.folder(), {}, {}, true);
        Standings results;
        results.title = "Kistenrennen";
        for (const PublishedFile& file : pageFiles(results, 1))
            QVERIFY2(target.upload(file).ok, qPrintable(target.upload(file).reason));
        QCOMPARE(server.file("live.js"), liveScript());
        std::atomic<bool> done = false;
        std::atomic<int> torn = 0, read = 0;
        std::thread reader([&] {
            while (!done) {
                const QByteArray json = server.file("results.json");
                if (json.isEmpty())
                    continue;
                ++read;
                if (QJsonDocument::fromJson(json).isNull())
                    ++torn;
            }
        });
        for (int version = 1; version <= 40; ++version) {
            results.title = QStringLiteral("Kistenrennen %1 ").arg(version) + QString(4000, 'x');
            const UploadResult result = target.upload(resultsFile(results, version));
            QVERIFY2(result.ok, qPrintable(result.reason));
        }
        done = true;
        reader.join();
        QCOMPARE(torn.load(), 0);
        QVERIFY(read > 0);
        QCOMPARE(
            QJsonDocument::fromJson(server.file("results.json")).object()["version"].toString(),
            QString("40"));
        QCOMPARE(server.files(),
                 QStringList({"index.html", "live.css", "live.js", "results.json"}));
    }

    // What the operator is told, and which failures stop publishing.
    void failuresAreNamed() {
        if (const char* why = WebDavServer::missing())
            QSKIP(why);
        WebDavServer server;
        const PublishedFile json = resultsFile(Standings(), 1);
        const UploadResult refused =
            WebDavTarget(server.folder("readonly"), {}, {}, true).upload(json);
        QVERIFY(!refused.ok && refused.hard);
        QCOMPARE(refused.reason,
                 QString("Der Server nimmt in diesem Ordner keine Dateien an (kein WebDAV?)"));
        // A server that takes the file but will not move it: the temporary file goes again.
        const UploadResult unmoved =
            WebDavTarget(server.folder("nomove"), {}, {}, true).upload(json);
        QVERIFY(!unmoved.ok && unmoved.hard);
        QCOMPARE(server.files("nomove"), QStringList());
        const UploadResult plain = WebDavTarget(server.folder(), {}, {}, false).upload(json);
        QVERIFY(!plain.ok && plain.hard);
        QCOMPARE(plain.reason, QString("Unverschlüsselt (http) nur, wenn es erlaubt ist"));
        QUrl gone = server.folder();
        gone.setPort(freePort());
        const UploadResult down = WebDavTarget(gone, {}, {}, true).upload(json);
        QVERIFY(!down.ok && !down.hard); // tried again later
        QVERIFY2(down.reason.startsWith("Keine Verbindung"), qPrintable(down.reason));
    }
};

TALFIX_TEST_MAIN(TestPublish)
#include "test_publish.moc"
