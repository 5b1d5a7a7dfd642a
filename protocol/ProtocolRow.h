#pragma once

#include "RaceTime.h"

#include <QStringList>
#include <optional>

// The protocol's columns, as the grid and the files show them.
namespace Column {
constexpr int StartNumber = 0, Name = 1, Class = 2, Club = 3, PreRun = 4, Run1 = 5, Run2 = 6,
              Total = 7, Place = 8;
constexpr int Count = 9;
} // namespace Column

// The three runs, by the number the run choice gives them; each books into
// its column. The run's column and its name are known here only.
enum class Run { PreRun = 1, Run1 = 2, Run2 = 3 };
inline int runColumnOf(Run run) {
    return int(run) + 3;
}
// A run's column: what it holds is a booked time or a mark.
inline bool isRunColumn(int column) {
    return column >= runColumnOf(Run::PreRun) && column <= runColumnOf(Run::Run2);
}
// "Vorlauf", "Lauf1", "Lauf2": the column's header, and the run's name in the journal.
QString runName(Run run);
std::optional<Run> runNamed(const QString& name);

// One row of the protocol: a participant, or a time booked without start
// number (an unassigned row, repaired by "Ersetzen"). Every text is one line.
struct ProtocolRow {
    QString startNumber, name, raceClass, club;
    RaceTime preRun, run1, run2, total;
    QString place;

    bool isUnassigned() const { return startNumber.isEmpty(); }
    QString text(int column) const;
    // Times are read once, here, as they enter.
    void setText(int column, const QString& text);
    QStringList texts() const;
    // The time in a time column: the three runs and the total.
    RaceTime& time(int column);
    static ProtocolRow fromTexts(const QStringList& texts);

    bool operator==(const ProtocolRow&) const = default;
};

// The header the program writes over the protocol.
const QStringList& protocolHeader();

// Rows as they come from a file, a journal or a starter list, kept
// compactly: their own texts copied after the texts they came from, so that
// these, freed, leave no holes between the rows; one copy of each class and
// club text, as a field of hundreds names a few.
QList<ProtocolRow> protocolRows(const QList<QStringList>& texts);
// The protocol as its files show it: the header, then every row's texts.
QList<QStringList> protocolTexts(const QStringList& header, const QList<ProtocolRow>& rows);
// The start numbers of the rows that have one, in row order: those offered for the finish.
QStringList startNumbersOf(const QList<ProtocolRow>& rows);
