// Publishing the results to the web: when uploads start, how they are
// coalesced, how a link that is down is tried again, and what the status bar says.
#include "TestSupport.h"
#include "publish/PublishSchedule.h"
#include "publish/PublishedFiles.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QDateTime kAt(QDate(2026, 12, 18), QTime(14, 2, 30));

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
};

TALFIX_TEST_MAIN(TestPublish)
#include "test_publish.moc"
