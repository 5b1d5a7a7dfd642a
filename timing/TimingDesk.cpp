/*
 * Each public method reads the race's present state, gives up quietly or with a status text if its
 * conditions are not met, and otherwise records one or more events. The race is held as const and
 * changes only through the recorder, so values needed from before a change are read before
 * recording, and signals go out after it. Changes that could cost a booked time first go through a
 * question callback. Barriers may book while such a question is open, which is why several methods
 * check their event a second time after the answer. The wish for several cars is kept here and
 * compared with the race after each recorded event.
 */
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

// Names at most eight numbers and counts the rest: ten numbers give "10 Teilnehmer", the first
// eight joined by commas, then "und 2 weitere". The total in front always counts all of them.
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

// The race, the recorder and the clock are held by reference, not owned, so they must outlive the
// desk.
TimingDesk::TimingDesk(const Race& race, RaceRecorder& recorder, const Clock& clock,
                       QObject* parent)
    : QObject(parent)
    , m_race(race)
    , m_recorder(recorder)
    , m_clock(clock) {}

// The event is applied before the check below, so the check sees the course as the event left it.
// If the last car has just come off, a waiting change of the several-cars setting takes effect
// here, without a call of its own.
void TimingDesk::record(const RaceEvent& event) {
    m_recorder.record(event);
    if (m_severalCars != m_race.run().severalCars && !m_race.run().carOnCourse())
        applySeveralCars();
}

// ---- the run

void TimingDesk::start(RunSource source) {
    // The hint comes only if the lock is what held the start back. A start refused because its
    // control is off stays silent, and so does a locked barrier's own signal, which does not pass
    // through here.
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
    // An uncertainty exactly at the limit still counts as certain. A stamp that booked nothing
    // gets no note, however uncertain it was.
    if (booked && uncertainty > kCertainWithin)
        emit said(QStringLiteral("%1 unsicher: ±%2 ms")
                      .arg(isStart ? QStringLiteral("Startzeit") : QStringLiteral("Zielzeit"))
                      .arg(uncertainty.count()),
                  kNoteMs);
}

bool TimingDesk::startAt(Stamp stamp, RunSource source, Uncertainty uncertainty) {
    const auto start = startCommand(m_race, stamp, source, m_clock.bootId(), uncertainty, m_order);
    if (!start)
        return false;
    // Read before recording, because recording the start moves the box on to the next car, and the
    // message below has to name the one that was picked.
    const QString picked = m_race.run().nextStarter;
    record(*start);
    // The event's number differs from the picked one only when the start was kept without a
    // number. With one car at a time the box plays no part, so nothing is compared.
    if (m_race.run().severalCars && std::get<RaceEvents::Start>(*start).startNumber != picked)
        emit said(QStringLiteral("Startnummer %1 ist schon auf der Strecke: Start ohne Nummer "
                                 "gebucht")
                      .arg(picked),
                  kNoteMs);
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
    // Asked before the finish is recorded; afterwards the cell could hold the new time itself, and
    // each finish would look like a second one.
    const auto kept = m_race.heldTime(startNumber, finish.run);
    if (kept)
        m_recorder.note(JournalEvent::TimeKept, {startNumber, runName(finish.run), *kept});
    record(finish);
    // Sent after recording, when the row exists. A new row of its own is the last one: with rows 0
    // to 11 the count is 12 and the row is 11.
    emit finishBooked(runColumnOf(finish.run),
                      kept ? m_race.rowCount() - 1 : bookedRow(finish, m_race));
    if (kept)
        emit said(QStringLiteral("%1 von Startnummer %2 hatte schon %3: neue Zeit %4 als nicht "
                                 "zugeordnete Zeile gebucht")
                      .arg(runName(finish.run), startNumber, *kept, finish.time.text()),
                  kNoteMs);
    return true;
}

// With several cars on the course, only the car the display shows is stopped.
void TimingDesk::stop() {
    const RunState& run = m_race.run();
    if (!run.controls.stop)
        return;
    // Passing false cancels the car's run without booking "NiZ". When no car is matched, the
    // general stop event is recorded with the present time instead.
    if (const CarOnCourse* car = run.matchedCar())
        takeOff(*car, false);
    else
        record(stopCommand(run, m_clock.now()));
}

void TimingDesk::falseStart(std::chrono::milliseconds doubleClick) {
    const RunState& run = m_race.run();
    if (!run.controls.falseStart)
        return;
    // With several cars the double-click time plays no part: a false start is recorded whenever a
    // car is out, and nothing happens on an empty course.
    if (run.severalCars) {
        if (!run.course.isEmpty())
            record(RaceEvents::FalseStart{});
        return;
    }
    // With a `doubleClick` of 500 ms, a click 300 ms after the start is dropped and one at exactly
    // 500 ms counts. With no car out there is no running time to compare, and the event is
    // recorded at once.
    if (run.carOnCourse() && run.elapsed(m_clock.now()) < doubleClick)
        return;
    record(RaceEvents::FalseStart{});
}

void TimingDesk::toggleLock(Barrier barrier) {
    const RunState& run = m_race.run();
    // The event carries the state wanted, not a request to flip, and is worked out from the lock
    // as it stands before recording.
    record(RaceEvents::SetLock{barrier,
                               !(barrier == Barrier::Start ? run.startLocked : run.finishLocked)});
}

// Choosing the current run again does nothing, so the car at the start is not reset. After a real
// change the pick begins anew, since who still has to run depends on the run.
void TimingDesk::chooseRun(Run run) {
    if (run == m_race.run().run)
        return;
    record(RaceEvents::ChooseRun{run});
    offerFirstStarter();
}

void TimingDesk::pick(const QString& startNumber) {
    if (startNumber != m_race.run().pickedStartNumber)
        record(RaceEvents::PickStartNumber{startNumber});
}

// ---- several cars on the course

void TimingDesk::setSeveralCars(bool on) {
    // The wish is stored before the comparison, so it can be taken back while a car is out:
    // switched on and then off again, it matches the race and nothing is left waiting for
    // `record`.
    m_severalCars = on;
    if (on == m_race.run().severalCars)
        return;
    if (m_race.run().carOnCourse())
        emit said(on ? QStringLiteral("Mehrere Fahrzeuge auf der Strecke: gilt ab dem nächsten "
                                      "Start, wenn kein Fahrzeug mehr unterwegs ist")
                     : QStringLiteral("Ein Fahrzeug auf der Strecke: gilt, sobald kein Fahrzeug "
                                      "mehr unterwegs ist"),
                  kNoteMs);
    else
        applySeveralCars();
}

// Uses the recorder directly instead of `record`, which would compare the settings again and could
// call back into this method. The pick that follows does go through `record`, and by then the wish
// and the race have to agree.
void TimingDesk::applySeveralCars() {
    m_recorder.recordSetting(RaceEvents::SetSeveralCars{m_severalCars});
    offerFirstStarter();
}

// A new run, a new list or the way of timing changed: the start order begins again.
void TimingDesk::offerFirstStarter(bool fromTheTop) {
    const RunState& run = m_race.run();
    if (!run.severalCars)
        return;
    // Serves two purposes: with the full order it finds the car to offer, and with a list of one
    // number it tests that car, giving the same number back if it is still to run.
    const auto firstWaiting = [&](const QStringList& order) {
        return nextStarter(order, m_race.rows(), run.course, run.run, QString());
    };
    // A list taken over again keeps the car at the start while it is still to run.
    if (!fromTheTop && !run.nextStarter.isEmpty() &&
        m_race.startNumbers().contains(run.nextStarter) &&
        firstWaiting({run.nextStarter}) == run.nextStarter)
        return;
    pickStarter(firstWaiting(startOrder(m_race.startNumbers(), m_race.rows(), run.run, m_order)));
}

// Does nothing while one car at a time is timed, and picking the car already at the start adds no
// event.
void TimingDesk::pickStarter(const QString& startNumber) {
    if (m_race.run().severalCars && startNumber != m_race.run().nextStarter)
        record(RaceEvents::PickStarter{startNumber});
}

// The car is named by its start stamp together with its number, as the number alone may be empty.
void TimingDesk::takeOff(const CarOnCourse& car, bool notFinished) {
    record(RaceEvents::TakeOff{car.start, car.startNumber, notFinished});
}

// No time is computed from another car's stamp without the operator seeing it.
void TimingDesk::moveFinish(const FinishedCar& finish, const CarOnCourse& to) {
    // Holds its own copies of the stamps and numbers, so what is recorded after the question is
    // exactly what the operator was asked about.
    const RaceEvents::MoveFinish move{finish.finish, finish.car.start, finish.car.startNumber,
                                      to.start, to.startNumber};
    m_race.checkMove(move); // refused before it is journalled, with its reason
    const auto name = [](const CarOnCourse& car) {
        return car.startNumber.isEmpty() ? QStringLiteral("das Fahrzeug ohne Nr.")
                                         : car.startNumber;
    };
    // A moved finish keeps its stamp, and the time is counted anew from the other car's start. If
    // car 7 started at 10 s and car 9 at 25 s, a finish at 70 s is 60 s for car 7 and 45 s for car
    // 9.
    const auto timeOf = [](const CarOnCourse& car, Stamp stamp) {
        return RaceTime::booked(elapsedSince(car.start, stamp)).text();
    };
    QString question =
        QStringLiteral("Zielzeit von %1 (%2) auf %3 verschieben?\n%3 bekommt %4.")
            .arg(name(finish.car), finish.time.text(), name(to), timeOf(to, finish.finish));
    // The race has it either finished too (the two change places) or on the course.
    const auto other = std::find_if(m_race.run().finished.cbegin(), m_race.run().finished.cend(),
                                    [&](const FinishedCar& f) { return f.car == to; });
    // The receiving car has a finish too, so both new times are named. The iterator points into
    // the race's own list and is used only before the question, as a booking meanwhile may change
    // that list.
    if (other != m_race.run().finished.cend()) {
        question += QStringLiteral(" %1 bekommt die Zielzeit von %2: %3.")
                        .arg(name(finish.car), name(to), timeOf(finish.car, other->finish));
    } else {
        question += QStringLiteral(" %1 ist wieder auf der Strecke.").arg(name(finish.car));
    }
    // Without a question set the answer counts as no, and the finish stays where it is.
    if (!m_askTime || !m_askTime(question))
        return;
    m_race.checkMove(move); // the timing went on while the question was open
    record(move);
}

void TimingDesk::renumber(const CarOnCourse& car, const QString& to) {
    const RaceEvents::RenumberCar renumber{car.start, car.startNumber, to};
    m_race.checkRenumber(renumber); // refused before it is journalled, with its reason
    // Asks only if the new number already has a time in this car's run; otherwise the car is
    // renumbered straight away.
    if (const auto held = m_race.heldTime(to, car.run)) {
        const QString question =
            QStringLiteral("%1 hat in %2 schon %3; die Zielzeit des Fahrzeugs käme in eine "
                           "eigene Zeile ohne Startnummer.\nFahrzeug %4 trotzdem in %1 "
                           "umnummerieren?")
                .arg(to, runName(car.run), *held, carNumberText(car.startNumber));
        if (!m_askTime || !m_askTime(question))
            return;
        m_race.checkRenumber(renumber); // the timing went on while the question was open
    }
    record(renumber);
    // The start box does not offer a car that is out: the one freed is next, if it is to run.
    const RunState& run = m_race.run();
    // Something is left to do only if the number just given was the one waiting at the start,
    // since that car is now known to be out.
    if (!run.severalCars || run.nextStarter != to)
        return;
    // Car 7 turns out to be car 9 while 9 is offered at the start: 7 is offered instead if it
    // still has to run, otherwise the start order gives the next car. A car that had no number
    // frees none.
    const bool freedWaits =
        !car.startNumber.isEmpty() && nextStarter({car.startNumber}, m_race.rows(), run.course,
                                                  run.run, QString()) == car.startNumber;
    pickStarter(
        freedWaits ? car.startNumber
                   : nextStarter(startOrder(m_race.startNumbers(), m_race.rows(), run.run, m_order),
                                 m_race.rows(), run.course, run.run, to));
}

// ---- the protocol

void TimingDesk::compute(TieRule ties) {
    if (!m_race.run().controls.compute)
        return;
    record(RaceEvents::Compute{kEveryParticipant, ties});
}

bool TimingDesk::clear() {
    return askAndClear() == Clearing::Cleared;
}

// Tells three outcomes apart for its callers: `clear` reports success only for Cleared, while
// `openJournal` goes on after NotAsked too and stops only at Declined. A missing question counts
// as Declined. The first starter is picked before the signal, so listeners find the new protocol
// and its pick together.
TimingDesk::Clearing TimingDesk::askAndClear() {
    if (!m_race.run().controls.clear)
        return Clearing::NotAsked;
    if (!m_askClear || !m_askClear())
        return Clearing::Declined;
    record(clearedProtocol(m_race));
    offerFirstStarter();
    emit protocolReplaced();
    return Clearing::Cleared;
}

void TimingDesk::open(const std::function<std::optional<RaceEvents::NewProtocol>()>& read) {
    askAndClear();
    replaceWith(read);
}

void TimingDesk::openJournal(const std::function<std::optional<RaceEvents::NewProtocol>()>& read) {
    if (askAndClear() != Clearing::Declined)
        replaceWith(read);
}

void TimingDesk::replaceWith(const std::function<std::optional<RaceEvents::NewProtocol>()>& read) {
    // The reader runs only now, after any question about clearing. If it returns nothing, no event
    // is recorded and no signal sent.
    if (const auto opened = read()) {
        record(*opened);
        offerFirstStarter();
        emit protocolReplaced();
        emit participantsArrived();
    }
}

QList<ProtocolRow> TimingDesk::takeOver(const QList<ProtocolRow>& starters,
                                        const QStringList& startNumbers) {
    const StarterMerge merge = mergeStarters(m_race.rows(), starters);
    // Only an explicit yes removes anyone. With nobody leaving, no question is asked, and keeping
    // an empty list changes nothing.
    const bool keep = merge.leaving.isEmpty() || !m_askRemove ||
                      !m_askRemove(leavingQuestion(startNumbersOf(merge.leaving)));
    // Kept participants go to the end of the start numbers: a new list 1, 2, 3 with 7 kept becomes
    // 1, 2, 3, 7.
    record(RaceEvents::NewProtocol{
        NewProtocolKind::StartersTakenOver, QStringLiteral("Starterliste übernommen"),
        m_race.header(), mergedRows(merge, keep),
        keep ? startNumbers + startNumbersOf(merge.leaving) : startNumbers, m_race.title()});
    offerFirstStarter(false);
    emit protocolReplaced();
    return keep ? merge.leaving : QList<ProtocolRow>();
}

void TimingDesk::starterListClosed() {
    record(RaceEvents::StarterListClosed{});
}

void TimingDesk::restore(const RaceEvents::NewProtocol& restored) {
    record(restored); // the car picked for the start comes back with it
    emit protocolReplaced();
    emit participantsArrived();
}

// A booked time is changed only on purpose: typing over one, deleting it or
// putting another over it with "Ersetzen" asks.
bool TimingDesk::mayChangeTime(int row, int column, const QString& oldText, const QString& text) {
    // No question for the heading row 0, for columns other than the runs, for a cell that was
    // empty or for a text that stays the same.
    if (row <= 0 || !isRunColumn(column) || oldText.isEmpty() || text == oldText)
        return true;
    // A row without a start number is named by its row number in the question, and the run by its
    // column heading from row 0.
    const QString number = m_race.cell(Column::StartNumber, row);
    const QString time =
        QStringLiteral("Zeit %1 von %2 in %3")
            .arg(oldText, number.isEmpty() ? QStringLiteral("Zeile %1").arg(row) : number,
                 m_race.cell(column, 0));
    const QString question = text.isEmpty()
                                 ? QStringLiteral("%1 löschen?").arg(time)
                                 : QStringLiteral("%1 durch %2 ersetzen?").arg(time, text);
    return m_askTime && m_askTime(question);
}

// The caller's `oldText`, not the cell's present content, decides whether the question comes, and
// it is recorded with the event.
void TimingDesk::edit(int row, int column, const QString& oldText, const QString& text) {
    if (mayChangeTime(row, column, oldText, text))
        record(RaceEvents::EditCell{row, column, oldText, text});
}

// Nothing of the row but the two cells changes; a time there is replaced on purpose only.
void TimingDesk::moveTime(int row, Run from, Run to) {
    // Takes both cell texts along, so the check after the question can be made against what the
    // operator saw.
    const RaceEvents::MoveTime move{row, from, to, m_race.cell(runColumnOf(from), row),
                                    m_race.cell(runColumnOf(to), row)};
    m_race.checkTimeMove(move);
    // An empty target cell has nothing to lose, so the time is moved without asking.
    if (!move.replaced.isEmpty()) {
        const QString number = m_race.cell(Column::StartNumber, row);
        const QString question =
            QStringLiteral("Zeit %1 von %2 in %3 durch %4 aus %5 ersetzen?")
                .arg(move.replaced, number.isEmpty() ? QStringLiteral("Zeile %1").arg(row) : number,
                     runName(to), move.time, runName(from));
        if (!m_askTime || !m_askTime(question))
            return;
        m_race.checkTimeMove(move); // a barrier may have booked meanwhile
    }
    record(move);
}

void TimingDesk::replace(const std::optional<RaceEvents::Replace>& replace) {
    if (!replace || !m_race.isUnassignedRow(replace->row))
        return;
    const QString text = m_race.cell(replace->column, replace->row);
    // Goes through the data rows from 1 and asks for each row of that number whose time would
    // change. The first no ends it before anything is recorded; an empty cell or an equal time
    // raises no question.
    for (int row = 1; row < m_race.rowCount(); ++row)
        if (m_race.cell(Column::StartNumber, row) == replace->startNumber &&
            !mayChangeTime(row, replace->column, m_race.cell(replace->column, row), text))
            return;
    record(*replace);
}

void TimingDesk::deleteRow(int row) {
    // Three cases: an unassigned row goes, a row with a number is left to the starter list, and
    // what remains is a row without a number that does not count as unassigned.
    if (m_race.isUnassignedRow(row))
        record(RaceEvents::DeleteRow{row});
    else if (!m_race.cell(Column::StartNumber, row).isEmpty())
        emit said(QStringLiteral("„Satz löschen“ löscht nur Zeilen ohne Startnummer. Einen "
                                 "Teilnehmer entfernen Sie in der Starterliste: dort „Satz "
                                 "löschen“, dann „OK“."),
                  kNoteMs);
    else
        emit said(QStringLiteral("Die einzige Zeile des Protokolls bleibt stehen; eine Zeit "
                                 "darin löschen Sie mit Entf in ihrer Zelle."),
                  kNoteMs);
}

void TimingDesk::setTitle(const QString& title) {
    if (title != m_race.title())
        record(RaceEvents::SetTitle{title});
}

void TimingDesk::saved(const QString& path, const QString& lost) {
    record(RaceEvents::Saved{path});
    if (!lost.isEmpty())
        emit said(lost, kNoteMs);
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
    // Copied because recording may change the step behind the pointer, and the message needs the
    // name afterwards.
    const QString name = step->name;
    // Undo and Redo are different types, so both are wrapped as RaceEvent to give the conditional
    // one common type.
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
    // Kept by value, as the step belongs to the race and may be gone or changed once the question
    // has been open.
    const quint64 id = step.id;
    // For an undo, the run stored with the step tells whether a car will be out. For a redo it is
    // taken as the opposite of now: repeating a start on an empty course puts a car out.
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
    // Fetched anew and compared by id: if the question was about step 12 and a finish has since
    // added step 13, the result is false and nothing is taken back, even after a yes.
    const UndoStep* now = undo ? m_race.nextUndo() : m_race.nextRedo();
    return now && now->id == id;
}
