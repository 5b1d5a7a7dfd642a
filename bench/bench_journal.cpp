// Restoring a long journal as after a crash, behind its progress: a whole
// race day of 1 000 000 events (picks, starts, finishes, typed corrections)
// for 200 participants, and beside it as many events that grow the protocol
// by a row every six (finishes without start number, a name typed into each),
// to 166 000 rows. Each is restored in a process of its own; prints the time
// and the process's peak memory, the journal's text included.
//
//   build/bench/talfix_bench_journal [events, default 1000000]
#include "journal/EventLines.h"
#include "journal/JournalReplay.h"
#include "protocol/ProtocolRow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace RaceEvents;

constexpr int kParticipants = 200;

// The journal's lines: its first protocol, then the events `each` adds for step i.
QByteArray
journalOf(int events, int perStep,
          const std::function<void(int, qint64, std::function<void(const RaceEvent&)>)>& each) {
    const QDateTime begun(QDate(2026, 6, 14), QTime(9, 0));
    ProtocolState state;
    state.rows << protocolHeader();
    for (int n = 1; n <= kParticipants; ++n)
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
    for (int i = 0; i < events / perStep; ++i)
        each(i, ms, add);
    return text;
}

QByteArray raceDay(int events) {
    return journalOf(events, 4, [](int i, qint64 ms, const auto& add) {
        const int n = 1 + i % kParticipants;
        const Run run = Run(1 + i / kParticipants % 3);
        const RaceTime time = RaceTime::booked(40'000 + i % 997 * 10);
        add(PickStartNumber{QString::number(n)});
        add(Start{stampAt(ms), RunSource::Barrier, "boot"});
        add(Finish{stampAt(ms + 40'000), RunSource::Barrier, QString::number(n), run, time});
        add(EditCell{n, runColumnOf(run), time.text(), QString()}); // taken back by hand
    });
}

QByteArray growingProtocol(int events) {
    return journalOf(events, 6, [](int i, qint64 ms, const auto& add) {
        const Run run = Run(1 + i % 3);
        const RaceTime time = RaceTime::booked(40'000 + i % 997 * 10);
        add(ChooseRun{run});
        add(Start{stampAt(ms), RunSource::Barrier, "boot"});
        add(Finish{stampAt(ms + 40'000), RunSource::Barrier, QString(), run, time});
        // The row the finish made, as the grid counts rows: the header is row 0.
        add(EditCell{kParticipants + 1 + i, 1, QString(), QString("Nachmeldung %1").arg(i)});
        add(SetLock{Barrier::Start, true});
        add(SetLock{Barrier::Start, false});
    });
}

// The peak of the process's resident memory, MB.
double peakMb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

struct Result {
    double seconds = 0, peak = 0;
    qint64 rows = -1, skipped = -1;
    int percents = 0; // progress reports seen
};

// In a child, so that each restore's peak is its own.
Result restoreApart(const char* what, int events, QByteArray (*journal)(int)) {
    int ends[2];
    if (::pipe(ends) != 0)
        std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const QByteArray text = journal(events);
        Result r;
        QElapsedTimer took;
        took.start();
        const auto restored = restoredRace(text, "Journal.txt", "boot", [&](int) { ++r.percents; });
        r.seconds = took.elapsed() / 1000.0;
        r.peak = peakMb();
        if (restored) {
            r.rows = restored->protocol.rows.size();
            r.skipped = restored->skipped.size();
        }
        std::printf("%s: %d events, %.1f MB of journal: restored in %.2f s, peak %.0f MB, "
                    "%lld rows, %lld left out, %d progress reports\n",
                    what, events, text.size() / 1e6, r.seconds, r.peak, qlonglong(r.rows),
                    qlonglong(r.skipped), r.percents);
        if (restored && !restored->skipped.isEmpty())
            std::printf("  %s\n", qPrintable(restored->skipped.first()));
        std::fflush(stdout);
        if (::write(ends[1], &r, sizeof r) != sizeof r)
            _exit(2);
        _exit(restored ? 0 : 1);
    }
    ::close(ends[1]);
    Result r;
    const bool told = ::read(ends[0], &r, sizeof r) == sizeof r;
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        r.rows = -1;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::max(6, atoi(argv[1])) : 1'000'000;
    const Result day = restoreApart("race day, 200 rows (reference)", events, raceDay);
    const Result grown =
        restoreApart("protocol growing by a row every six events", events, growingProtocol);
    // A restore that brought back nothing, or fewer rows than were made, measured nothing.
    const qint64 grownRows = kParticipants + events / 6;
    if (day.rows != kParticipants || grown.rows != grownRows || day.skipped || grown.skipped) {
        std::printf("restored not what was journalled (expected %d and %lld rows)\n", kParticipants,
                    qlonglong(grownRows));
        return 1;
    }
    std::printf("growing protocol against the reference: %.1f× the time, %.1f× the memory\n",
                grown.seconds / day.seconds, grown.peak / day.peak);
    return 0;
}
