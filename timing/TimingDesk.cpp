#include "TimingDesk.h"

#include "RunCommands.h"
#include "journal/JournalReplay.h"
#include "journal/RaceRecorder.h"
#include "platform/Clock.h"
#include "protocol/Race.h"
#include "protocol/StarterMerge.h"

namespace {

constexpr int kHintMs = 5000;  // how long a hint stays in the status bar
constexpr int kNoteMs = 60000; // and a note on a booked time, to be read between two runs

QString leavingQuestion(const QStringList& numbers) {
    constexpr qsizetype kNamed = 8;
    QString named = numbers.mid(0, kNamed).join(QStringLiteral(", "));
    if (numbers.size() > kNamed)
        named += QStringLiteral(" und %1 weitere").arg(numbers.size() - kNamed);
    return QStringLiteral("%1 Teilnehmer mit Zeiten würden entfernt: %2")
        .arg(numbers.size())
        .arg(named);
}

} // namespace

TimingDesk::TimingDesk(const Race& race, RaceRecorder& recorder, const Clock& clock,
                       QObject* parent)
    : QObject(parent)
    , m_race(race)
    , m_recorder(recorder)
    , m_clock(clock) {}

void TimingDesk::record(const RaceEvent& event) {
    m_recorder.record(event);
}

// ---- the run

void TimingDesk::start(RunSource source) {
    if (!startAt(m_clock.now(), source) && m_race.run().controls.start && m_race.run().startLocked)
        emit said(QStringLiteral("Startschranke gesperrt – F11 gibt sie frei"), kHintMs);
}

void TimingDesk::finish(RunSource source) {
    if (!finishAt(m_clock.now(), source) && m_race.run().controls.finish &&
        m_race.run().finishLocked)
        emit said(QStringLiteral("Zielschranke gesperrt – F12 gibt sie frei"), kHintMs);
}

// A stamp the watcher could not take at once is booked all the same, and the
// operator told how far it may be off, to time the run again or let it stand.
void TimingDesk::barrier(BarrierCall call, Stamp stamp, Uncertainty uncertainty) {
    const bool isStart = call == BarrierCall::Start;
    const bool booked = isStart ? startAt(stamp, RunSource::Barrier, uncertainty)
                                : finishAt(stamp, RunSource::Barrier, uncertainty);
    if (booked && uncertainty > kCertainWithin)
        emit said(QStringLiteral("%1 unsicher: ±%2 ms")
                      .arg(isStart ? QStringLiteral("Startzeit") : QStringLiteral("Zielzeit"))
                      .arg(uncertainty.count()),
                  kNoteMs);
}

bool TimingDesk::startAt(Stamp stamp, RunSource source, Uncertainty uncertainty) {
    const auto start = startCommand(m_race.run(), stamp, source, m_clock.bootId(), uncertainty);
    if (!start)
        return false;
    record(*start);
    emit started();
    return true;
}

// A time already in the booked cell stays, and the new one gets a row of its own.
bool TimingDesk::finishAt(Stamp stamp, RunSource source, Uncertainty uncertainty) {
    auto event = finishCommand(m_race.run(), stamp, source, uncertainty);
    if (!event)
        return false;
    const auto& finish = std::get<RaceEvents::Finish>(*event);
    const QString startNumber = finish.startNumber;
    const auto kept = m_race.heldTime(startNumber, finish.run);
    if (kept)
        m_recorder.note(JournalEvent::TimeKept, {startNumber, runName(finish.run), *kept});
    record(finish);
    emit finishBooked(runColumnOf(finish.run),
                      kept ? m_race.rowCount() - 1 : bookedRow(finish, m_race));
    if (kept)
        emit said(QStringLiteral("%1 von Startnummer %2 hatte schon %3: neue Zeit %4 als nicht "
                                 "zugeordnete Zeile gebucht")
                      .arg(runName(finish.run), startNumber, *kept, finish.time.text()),
                  kNoteMs);
    return true;
}

void TimingDesk::stop() {
    if (m_race.run().controls.stop)
        record(stopCommand(m_race.run(), m_clock.now()));
}

void TimingDesk::falseStart(std::chrono::milliseconds doubleClick) {
    const RunState& run = m_race.run();
    if (!run.controls.falseStart)
        return;
    if (run.carOnCourse() && run.elapsed(m_clock.now()) < doubleClick)
        return;
    record(RaceEvents::FalseStart{});
}

void TimingDesk::toggleLock(Barrier barrier) {
    const RunState& run = m_race.run();
    record(RaceEvents::SetLock{barrier,
                               !(barrier == Barrier::Start ? run.startLocked : run.finishLocked)});
}

void TimingDesk::chooseRun(Run run) {
    if (run != m_race.run().run)
        record(RaceEvents::ChooseRun{run});
}

void TimingDesk::pick(const QString& startNumber) {
    if (startNumber != m_race.run().pickedStartNumber)
        record(RaceEvents::PickStartNumber{startNumber});
}

// ---- the protocol

void TimingDesk::compute(TieRule ties) {
    if (!m_race.run().controls.compute)
        return;
    record(RaceEvents::Compute{kEveryParticipant, ties});
}

bool TimingDesk::clear() {
    if (!m_race.run().controls.clear || !m_askClear || !m_askClear())
        return false;
    record(clearedProtocol(m_race));
    emit protocolReplaced();
    return true;
}

void TimingDesk::open(const std::function<std::optional<RaceEvents::NewProtocol>()>& read) {
    clear();
    if (const auto opened = read()) {
        record(*opened);
        emit protocolReplaced();
        emit participantsArrived();
    }
}

void TimingDesk::takeOver(const QList<ProtocolRow>& starters, const QStringList& startNumbers) {
    const StarterMerge merge = mergeStarters(m_race.rows(), starters);
    const bool keep = merge.leaving.isEmpty() || !m_askRemove ||
                      !m_askRemove(leavingQuestion(startNumbersOf(merge.leaving)));
    record(RaceEvents::NewProtocol{
        NewProtocolKind::StartersTakenOver, QStringLiteral("Starterliste übernommen"),
        m_race.header(), mergedRows(merge, keep),
        keep ? startNumbers + startNumbersOf(merge.leaving) : startNumbers, m_race.title()});
    emit protocolReplaced();
}

void TimingDesk::starterListClosed() {
    record(RaceEvents::StarterListClosed{});
}

void TimingDesk::restore(const RaceEvents::NewProtocol& restored) {
    record(restored);
    emit protocolReplaced();
    emit participantsArrived();
}

// A booked time is changed only on purpose: typing over one or deleting it asks.
void TimingDesk::edit(int row, int column, const QString& oldText, const QString& text) {
    if (row > 0 && isRunColumn(column) && !oldText.isEmpty() && text != oldText) {
        const QString number = m_race.cell(Column::StartNumber, row);
        const QString time =
            QStringLiteral("Zeit %1 von %2 in %3")
                .arg(oldText, number.isEmpty() ? QStringLiteral("Zeile %1").arg(row) : number,
                     m_race.cell(column, 0));
        const QString question = text.isEmpty()
                                     ? QStringLiteral("%1 löschen?").arg(time)
                                     : QStringLiteral("%1 durch %2 ersetzen?").arg(time, text);
        if (!m_askTime || !m_askTime(question))
            return;
    }
    record(RaceEvents::EditCell{row, column, oldText, text});
}

void TimingDesk::replace(const std::optional<RaceEvents::Replace>& replace) {
    if (replace)
        record(*replace);
}

void TimingDesk::deleteRow(int row) {
    if (m_race.isUnassignedRow(row))
        record(RaceEvents::DeleteRow{row});
}

void TimingDesk::setTitle(const QString& title) {
    if (title != m_race.title())
        record(RaceEvents::SetTitle{title});
}

void TimingDesk::saved(const QString& path) {
    record(RaceEvents::Saved{path});
}

// ---- undo and redo

void TimingDesk::undo() {
    takeBack(true);
}

void TimingDesk::redo() {
    takeBack(false);
}

void TimingDesk::takeBack(bool undo) {
    const UndoStep* step = undo ? m_race.nextUndo() : m_race.nextRedo();
    if (!step || !mayTakeBack(*step, undo))
        return;
    const QString name = step->name;
    record(undo ? RaceEvent(RaceEvents::Undo{name}) : RaceEvent(RaceEvents::Redo{name}));
    emit said(
        (undo ? QStringLiteral("Rückgängig: %1") : QStringLiteral("Wiederholt: %1")).arg(name),
        kHintMs);
}

// A start or finish is never taken back behind the operator's back; and a
// barrier that books while the question is open changes the step it meant.
bool TimingDesk::mayTakeBack(const UndoStep& step, bool undo) {
    if (!step.asks)
        return true;
    const quint64 id = step.id;
    const bool onCourseAfter = undo ? step.run.carOnCourse() : !m_race.run().carOnCourse();
    const QString question =
        QStringLiteral("„%1“ %2?\n%3")
            .arg(step.name,
                 undo ? QStringLiteral("rückgängig machen") : QStringLiteral("wiederholen"),
                 onCourseAfter ? QStringLiteral("Danach ist das Fahrzeug wieder auf der Strecke; "
                                                "die Uhr läuft ab seinem Start.")
                               : QStringLiteral("Danach ist kein Fahrzeug auf der Strecke."));
    if (!m_askTime || !m_askTime(question))
        return false;
    const UndoStep* now = undo ? m_race.nextUndo() : m_race.nextRedo();
    return now && now->id == id;
}
