// Publishing the results to the web: when uploads start, how they are
// coalesced, how a link that is down is tried again, and what the status bar says.
#include "CoreTestSupport.h"
#include "publish/PublishSchedule.h"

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
};

TALFIX_CORE_TEST_MAIN(TestPublish)
#include "test_publish.moc"
