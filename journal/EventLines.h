#pragma once

#include "JournalLine.h"
#include "protocol/RaceEvent.h"

#include <optional>

// An event of the race as a journal line: its name and fields, and the
// stamp it happened at (none: the time it is written). A whole new protocol
// is no line: it begins a journal of its own.
struct EventLine {
    QString event;
    QStringList fields;
    std::optional<qint64> stampMs;
};
std::optional<EventLine> eventLine(const RaceEvent& event);

// The event a journal line records; nothing for a note (saved, program
// ended) or a line of a whole protocol. Throws AppError for fields that do
// not fit the event (a journal edited by hand).
std::optional<RaceEvent> lineEvent(const JournalLine& line);

// The run's state, and whether the protocol has unsaved changes, as the
// fields of the line a journal's protocol keeps them in; and back. Throws
// AppError for fields that do not fit.
QStringList runStateFields(const RunState& run, bool unsaved);
RunState runStateOf(const QStringList& fields);
bool unsavedOf(const QStringList& fields);

// How equal totals are placed, as a journal names it; and back. Throws
// AppError for a name that is neither.
QString tiesName(TieRule ties);
TieRule tiesNamed(const QString& name);
