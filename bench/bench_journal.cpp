// Restoring a long journal: a whole race day of 1 000 000 events (picks,
// starts, finishes, typed corrections) for 200 participants, restored as
// after a crash; prints the time it took.
//
//   build/bench/talfix_bench_journal [events, default 1000000]
#include "journal/EventLines.h"
#include "journal/JournalReplay.h"
#include "protocol/ProtocolRow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using namespace RaceEvents;

// Builds the text of a journal in memory and times only its restoring. The text opens with the
// lines for a starter list of 200 rows, followed by rounds of four events: pick, start, finish and
// an edit of the booked time. The exit code is 0 only if a race was restored.
QByteArray longJournal(int events) {
    const QDateTime begun(QDate(2026, 6, 14), QTime(9, 0));
    ProtocolState state;
    state.rows << protocolHeader();
    for (int n = 1; n <= 200; ++n)
        state.rows << QStringList{QString::number(n), QString("Fahrer %1").arg(n), "A", "Verein"};
    QByteArray text;
    for (const JournalLine& line : protocolLines("Starterliste übernommen", state, begun, 0))
        text += journalLineText(line).toUtf8() + '\n';
    qint64 ms = 0;
    const auto add = [&](const RaceEvent& event) {
        const EventLine e = *eventLine(event);
        ms += 50;
        text += journalLineText({begun.addMSecs(ms), e.stampMs.value_or(ms), e.event, e.fields})
                    .toUtf8() +
                '\n';
    };
    // A round takes 200 ms, so 250 000 rounds last 50 000 s and end at 22:53:20 on the same day.
    for (int i = 0; i < events / 4; ++i) {
        const int n = 1 + i % 200;
        // The run changes after all 200 participants: rounds 0–199 give 1, 200–399 give 2, 400–599
        // give 3, then 1 again.
        const Run run = Run(1 + i / 200 % 3);
        const RaceTime time = RaceTime::booked(40'000 + i % 997 * 10);
        add(PickStartNumber{QString::number(n)});
        add(Start{stampAt(ms), RunSource::Barrier, "boot"});
        add(Finish{stampAt(ms + 40'000), RunSource::Barrier, QString::number(n), run, time});
        add(EditCell{n, runColumnOf(run), time.text(), QString()}); // taken back by hand
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? atoi(argv[1]) : 1'000'000;
    const QByteArray text = longJournal(events);
    QElapsedTimer took;
    took.start();
    // "boot" is the same text the start events carry.
    const auto restored = restoredRace(text, "Journal.txt", "boot");
    // -1 rows and -1 left out mean that nothing was restored.
    std::printf("%d events, %.1f MB: restored in %.2f s, %lld rows, %lld left out\n", events,
                text.size() / 1e6, took.elapsed() / 1000.0,
                restored ? qlonglong(restored->protocol.rows.size()) : -1LL,
                restored ? qlonglong(restored->skipped.size()) : -1LL);
    if (restored && !restored->skipped.isEmpty())
        std::printf("%s\n", qPrintable(restored->skipped.first()));
    return restored ? 0 : 1;
}
