/*
 * Turns a race event into a step that can be undone, and applies such a step to the race's
 * content. A step holds the header, start numbers, run and tie rule from before the event, while
 * its rows are kept either as a list of single changes or as a whole copy. Taking a step back
 * yields the earlier content together with a reverse step built from the content just left, so the
 * same function serves to do the event again. Whether an event may be undone and what the step is
 * called are decided separately, from the event's type.
 */
#include "UndoStep.h"

namespace {

using namespace RaceEvents;

// The run's own steps: undoing one puts a car back on the course or takes it off.
bool asks(const RaceEvent& event) {
    return std::holds_alternative<Start>(event) || std::holds_alternative<Finish>(event) ||
           std::holds_alternative<Stop>(event) || std::holds_alternative<FalseStart>(event) ||
           std::holds_alternative<TakeOff>(event) || std::holds_alternative<MoveFinish>(event);
}

// Steps that change the run without a time to ask about: the run is put back with them.
bool changesRun(const RaceEvent& event) {
    return asks(event) || std::holds_alternative<RenumberCar>(event) ||
           std::holds_alternative<NewProtocol>(event);
}

// Rows count from 1 here, 0 being the header. A row past the end reads as an empty one and so is
// named by its position, such as "Zeile 7".
QString rowName(const QList<ProtocolRow>& rows, int row) {
    const QString number = rows.value(row - 1).startNumber;
    return number.isEmpty() ? QStringLiteral("Zeile %1").arg(row) : number;
}

} // namespace

// Works by exclusion: an event type not listed here counts as undoable, so a new type that must
// not be undone has to be added.
bool isUndoable(const RaceEvent& event) {
    if (const auto* whole = std::get_if<NewProtocol>(&event))
        return whole->kind != NewProtocolKind::Restored && whole->kind != NewProtocolKind::Snapshot;
    return !std::holds_alternative<ChooseRun>(event) && !std::holds_alternative<SetLock>(event) &&
           !std::holds_alternative<PickStartNumber>(event) &&
           !std::holds_alternative<PickStarter>(event) &&
           !std::holds_alternative<SetSeveralCars>(event) &&
           !std::holds_alternative<StarterListClosed>(event) &&
           !std::holds_alternative<Saved>(event) && !std::holds_alternative<SetTitle>(event) &&
           !std::holds_alternative<Undo>(event) && !std::holds_alternative<Redo>(event);
}

namespace {

// Takes the changes back on `rows`, the last first; `forward`, if given, gets
// the changes that do them again, in the order they are taken back.
void takeBack(const QList<RowChange>& changes, QList<ProtocolRow>& rows,
              QList<RowChange>* forward) {
    // Must run before the row is touched, since it records what stands there now.
    const auto keep = [&](RowChange::Kind kind, qsizetype i, const ProtocolRow& row) {
        if (forward)
            forward->append({kind, i, row});
    };
    // Each index holds for the rows as they were right after that change, so only the order from
    // last to first finds the right rows. The forward list is itself walked from its end later:
    // [Inserted 2, Changed 0] is taken back as Changed 0, then Removed 2, and walking that
    // backwards inserts row 2 before changing row 0.
    for (auto c = changes.crbegin(); c != changes.crend(); ++c) {
        switch (c->kind) {
        case RowChange::Changed:
            keep(RowChange::Changed, c->index, rows.at(c->index));
            rows[c->index] = c->row;
            break;
        case RowChange::Inserted:
            // The removed row goes into the record, as inserting it again needs its content.
            keep(RowChange::Removed, c->index, rows.at(c->index));
            rows.removeAt(c->index);
            break;
        case RowChange::Removed:
            // An empty row is enough here: taking back an insertion uses only the index.
            keep(RowChange::Inserted, c->index, ProtocolRow());
            rows.insert(c->index, c->row);
            break;
        }
    }
}

// The rows that take `now` back to what they were.
void setRowsBack(UndoStep& step, const RowsBefore& before, const QList<ProtocolRow>& now) {
    // With a different number of rows, the two lists can't be compared index by index, so the
    // whole earlier list is kept.
    if (before.all && before.all->size() != now.size()) {
        step.allRows = before.all;
        return;
    }
    // With equal sizes only the differing rows are stored: 40 rows of which 2 differ give two
    // changes. Identical lists give none, which lets the caller see that nothing happened.
    if (before.all) { // the rows changed one by one are in it
        for (qsizetype i = 0; i < now.size(); ++i)
            if (!(before.all->at(i) == now.at(i)))
                step.rowChanges.append({RowChange::Changed, i, before.all->at(i)});
        return;
    }
    // Where no row was inserted or removed, a row changed back to what it was is no change.
    for (const RowChange& c : before.changes)
        if (before.sinceShape > 0 || !(c.row == now.at(c.index)))
            step.rowChanges.append(c);
}

// Serves both directions: given the content before an event it prepares the undo, given the
// present content it prepares the way back. The rows are left for the caller to fill in.
UndoStep stepWithoutRows(const QString& name, const RaceEvent& event, const RaceContent& before) {
    UndoStep step;
    step.name = name;
    step.event = event;
    step.asks = asks(event);
    step.putsRunBack = changesRun(event);
    step.header = before.header;
    step.startNumbers = before.startNumbers;
    step.run = before.run;
    step.ties = before.ties;
    return step;
}

} // namespace

// For callers that need no way back. The changes must be oldest first and belong to exactly these
// rows, or their indexes miss.
void takeBackRows(const QList<RowChange>& changes, QList<ProtocolRow>& rows) {
    takeBack(changes, rows, nullptr);
}

// Gives no step when the event left everything it could restore as it was, for example a cell
// edited to the same text.
std::optional<UndoStep> undoStep(const QString& name, const RaceEvent& event,
                                 const RaceContent& before, const RowsBefore& rowsBefore,
                                 const RaceContent& after) {
    UndoStep step = stepWithoutRows(name, event, before);
    setRowsBack(step, rowsBefore, after.rows);
    // A run that differs counts only for events that put the run back; for others the difference
    // would not be undone anyway.
    const bool changed = step.allRows || !step.rowChanges.isEmpty() ||
                         before.header != after.header ||
                         before.startNumbers != after.startNumbers || before.ties != after.ties ||
                         (step.putsRunBack && !(before.run == after.run));
    if (!changed)
        return std::nullopt;
    return step;
}

// `now` must be the content the step led to, because the row changes are applied by index. It is
// not altered itself; the work is done on a copy. The title stays the present one, as setting it
// is no undoable event.
TakenBack undone(const UndoStep& step, const RaceContent& now) {
    TakenBack result{{step.header, step.allRows.value_or(now.rows), step.startNumbers, now.title,
                      now.run, step.ties},
                     stepWithoutRows(step.name, step.event, now)};
    RaceContent& back = result.content;
    // The whole earlier list is already in the content, so only the way back is missing.
    if (step.allRows)
        result.reverse.allRows = now.rows;
    else
        takeBack(step.rowChanges, back.rows, &result.reverse.rowChanges);
    // The chosen run and both locks are kept as they are now: changing them is not undoable, so an
    // older state must not silently overwrite them.
    if (step.putsRunBack) {
        back.run = step.run;
        back.run.run = now.run.run;
        back.run.startLocked = now.run.startLocked;
        back.run.finishLocked = now.run.finishLocked;
    }
    return result;
}

QString stepName(const RaceEvent& event, const QStringList& header,
                 const QList<ProtocolRow>& rows) {
    const auto column = [&](int c) { return header.value(c); };
    if (const auto* e = std::get_if<Start>(&event))
        return e->startNumber.isEmpty() ? QStringLiteral("Start")
                                        : QStringLiteral("Start von %1").arg(e->startNumber);
    if (const auto* e = std::get_if<TakeOff>(&event))
        return (e->notFinished ? QStringLiteral("NiZ für %1")
                               : QStringLiteral("Lauf von %1 abgebrochen"))
            .arg(e->startNumber.isEmpty() ? QStringLiteral("Fahrzeug ohne Nr.") : e->startNumber);
    if (const auto* e = std::get_if<MoveFinish>(&event))
        return QStringLiteral("Ziel von %1 zu %2")
            .arg(carNumberText(e->fromNumber), carNumberText(e->toNumber));
    if (const auto* e = std::get_if<RenumberCar>(&event))
        return QStringLiteral("Fahrzeug %1 in %2 umnummeriert").arg(carNumberText(e->from), e->to);
    // A text that reads as a time is called "Zeit"; other text, such as the mark "NaS", is only
    // quoted.
    if (const auto* e = std::get_if<MoveTime>(&event))
        return QStringLiteral("%1 für %2 von %3 nach %4")
            .arg(RaceTime::fromText(e->time).hundredths() ? QStringLiteral("Zeit %1").arg(e->time)
                                                          : QStringLiteral("„%1“").arg(e->time),
                 rowName(rows, e->row), runName(e->from), runName(e->to));
    if (const auto* e = std::get_if<Finish>(&event))
        return e->startNumber.isEmpty() ? QStringLiteral("Zeit %1 ohne Startnummer in %2")
                                              .arg(e->time.text(), runName(e->run))
                                        : QStringLiteral("Zeit %1 für %2 in %3")
                                              .arg(e->time.text(), e->startNumber, runName(e->run));
    if (std::holds_alternative<Stop>(event))
        return QStringLiteral("Anhalten");
    if (std::holds_alternative<FalseStart>(event))
        return QStringLiteral("Fehlstart");
    // A time typed into a run is named as a booked one.
    if (const auto* e = std::get_if<EditCell>(&event))
        return e->row == 0         ? QStringLiteral("Überschrift %1").arg(column(e->column))
               : e->text.isEmpty() ? QStringLiteral("%1 bei %2 geleert")
                                         .arg(column(e->column), rowName(rows, e->row))
               : isRunColumn(e->column) && RaceTime::fromText(e->text).hundredths()
                   ? QStringLiteral("Zeit %1 für %2 in %3")
                         .arg(e->text, rowName(rows, e->row), column(e->column))
                   : QStringLiteral("Eingabe „%1“ bei %2").arg(e->text, rowName(rows, e->row));
    if (const auto* e = std::get_if<Replace>(&event))
        return QStringLiteral("Ersetzen: %1 für %2").arg(column(e->column), e->startNumber);
    if (std::holds_alternative<DeleteRow>(event))
        return QStringLiteral("Satz löschen");
    if (std::holds_alternative<Compute>(event))
        return QStringLiteral("Berechnen");
    if (const auto* e = std::get_if<NewProtocol>(&event)) {
        switch (e->kind) {
        case NewProtocolKind::Cleared:
            return QStringLiteral("Protokoll löschen");
        case NewProtocolKind::StartersTakenOver:
            return QStringLiteral("Starterliste übernehmen");
        case NewProtocolKind::Opened:
            return QStringLiteral("Protokoll öffnen");
        // These two kinds have no fixed name and are called by the reason the event carries.
        case NewProtocolKind::Restored:
        case NewProtocolKind::Snapshot:
            break;
        }
        return e->reason;
    }
    // Events without a name of their own, such as choosing a run or saving, end here with an empty
    // text.
    return QString();
}
