#pragma once

#include "RaceEvent.h"

#include <optional>
#include <utility>

// The race as an undo puts it back: the protocol, the run and the rule its
// places were made by. The barriers' locks, the chosen run and the title are
// not part of it; they stay as the operator set them last (the title field
// takes back its own typing).
struct RaceContent {
    QStringList header;
    QList<ProtocolRow> rows;
    QStringList startNumbers;
    QString title;
    RunState run;
    TieRule ties = TieRule::RowOrder;
};

// One change of the list of rows, with what takes it back: a row changed
// (as it was), inserted (where), or removed (where, and what it held).
struct RowChange {
    enum Kind { Changed, Inserted, Removed };
    Kind kind = Changed;
    qsizetype index = 0;
    ProtocolRow row; // as it was; empty for one inserted
};

// One change the operator can take back, or one taken back that can be done
// again: the event that made it, and what it changed, to put back. The rows are
// kept only where the change touched them: a row inserted or removed is kept
// as that, so that a step costs what it changed however long the protocol is.
struct UndoStep {
    quint64 id = 0;  // tells a step from the one that took its place
    QString name;    // as the menu says it: "Zeit 00.02,36 für 5 in Lauf1"
    RaceEvent event; // the change the step made or took back
    bool asks =
        false; // a start, finish, stop or false start: undone only when the operator says so
    bool putsRunBack = false; // the run too, not only the protocol

    QStringList header, startNumbers;
    RunState run;
    TieRule ties = TieRule::RowOrder;
    std::optional<QList<ProtocolRow>> allRows; // the list replaced whole
    QList<RowChange> rowChanges;               // else these, in the order they were made
};

// Whether the event is one the operator can take back; false for what only
// sets the table (locks, the run chosen, a pick, the title), a save, or a restore.
bool isUndoable(const RaceEvent& event);

// The rows as they were before an event, kept as it changes them: the whole
// list where it was replaced, else each change in its order (a row changed
// kept once, as it was first, until a row is inserted or removed).
struct RowsBefore {
    std::optional<QList<ProtocolRow>> all;
    QList<RowChange> changes;
    qsizetype sinceShape = 0; // the changes after the last insert or remove
};

// Takes the changes back on `rows`, the last first.
void takeBackRows(const QList<RowChange>& changes, QList<ProtocolRow>& rows);

// The step that takes the race back to `before`, from what the event kept of
// the rows; none when the event changed nothing.
std::optional<UndoStep> undoStep(const QString& name, const RaceEvent& event,
                                 const RaceContent& before, const RowsBefore& rowsBefore,
                                 const RaceContent& after);

// `now` with the step taken back, and the step that does it again.
struct TakenBack {
    RaceContent content;
    UndoStep reverse;
};
TakenBack undone(const UndoStep& step, const RaceContent& now);

// The step's name, read from the race before the event: what Ctrl+Z would take back.
QString stepName(const RaceEvent& event, const QStringList& header, const QList<ProtocolRow>& rows);
