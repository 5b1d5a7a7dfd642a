#pragma once

#include "JournalLine.h"
#include "ProtocolState.h"
#include "protocol/RaceEvent.h"

class Race;

#include <QByteArray>
#include <functional>
#include <optional>

// The events of the race journal, as they stand in its lines.
namespace JournalEvent {
inline const QString Protocol = QStringLiteral("Protokoll"); // reason; a whole protocol follows
inline const QString Title = QStringLiteral("Titel");        // title
inline const QString StartNumbers = QStringLiteral("Startnummern");         // numbers
inline const QString Row = QStringLiteral("Zeile");                         // cells
inline const QString ProtocolEnd = QStringLiteral("Protokoll vollständig"); // row count
inline const QString Start = QStringLiteral("Start");      // source, the machine's boot
inline const QString RunState = QStringLiteral("Zustand"); // the run's state, in a whole protocol
inline const QString Ties = QStringLiteral("Gleichstand"); // "gleicher Platz", in a whole protocol
inline const QString Finish = QStringLiteral("Ziel");      // source, start number, run, time
inline const QString Stop = QStringLiteral("Anhalten");    // time
inline const QString FalseStart = QStringLiteral("Fehlstart");
inline const QString CellEdited = QStringLiteral("Zelle");            // row, column, old, new
inline const QString Replace = QStringLiteral("Ersetzen");            // row, column, start number
inline const QString DeleteRow = QStringLiteral("Satz löschen");      // row
inline const QString Compute = QStringLiteral("Berechnen");           // participants
inline const QString Saved = QStringLiteral("Gespeichert");           // file
inline const QString Undo = QStringLiteral("Rückgängig");             // the step's name
inline const QString Redo = QStringLiteral("Wiederholen");            // the step's name
inline const QString ProgramEnd = QStringLiteral("Programm beendet"); // "ungespeichert" or none
inline const QString RestoreDeclined = QStringLiteral("Wiederherstellung abgelehnt");
inline const QString RunChosen = QStringLiteral("Lauf gewählt");                // run
inline const QString Lock = QStringLiteral("Lichtschranke");                    // barrier, state
inline const QString StartNumberPicked = QStringLiteral("Startnummer gewählt"); // number
inline const QString StarterListClosed = QStringLiteral("Starterliste geschlossen");
inline const QString TimeKept = QStringLiteral("Zeit nicht überschrieben"); // number, run, time
inline const QString Barriers = QStringLiteral("Lichtschranken"); // port, how watched, priority
// With several cars on the course:
inline const QString StarterPicked = QStringLiteral("Startnummer für Start"); // number
inline const QString SeveralCars = QStringLiteral("Mehrere Fahrzeuge");       // "ein" or "aus"
inline const QString TakenOff = QStringLiteral("Von der Strecke"); // start, number, NiZ/Abbrechen
inline const QString FinishMoved = QStringLiteral("Ziel verschoben"); // finish, start, number ×2
// Corrections of a slip:
inline const QString Renumbered = QStringLiteral("Umnummeriert");   // the car's start, number, new
inline const QString TimeMoved = QStringLiteral("Zeit verschoben"); // row, run, new run, time, old
} // namespace JournalEvent

// The lines that record a whole protocol, which begin every journal.
QList<JournalLine> protocolLines(const QString& reason, const ProtocolState& state,
                                 const QDateTime& time, qint64 stampMs);

// The protocol as it stood after the journal's last complete event, its
// events applied to a race as they were when they happened; nothing when the
// journal holds no complete protocol. Only the last line can have been cut
// short by a crash; a line before it that cannot be read, and an event that
// does not fit the protocol (a journal edited by hand), are left out and
// named in `skipped` with their line numbers, and everything after them is
// applied.
std::optional<ProtocolState> replayJournal(const QByteArray& text, QStringList* skipped = nullptr);

// A journal as the operator tells one from another: its race's title (none
// for the title field's default), how many participants and times it holds
// at its end, when it began and when it was last changed. None when it holds
// no complete protocol.
struct JournalSummary {
    QString title;
    int participants = 0, times = 0;
    QDateTime begun, lastChange;
    int carsOut = 0; // on the course at its end, and still timed there from their starts
};

// A journal's race brought back: the event that shows it again, with the run
// as it stood. A car on the course whose start was stamped before the machine
// started again (another `bootId`) has lost its time: its run is then ended as
// by a stop, and `lostRuns` names it.
struct RestoredRace {
    RaceEvents::NewProtocol protocol;
    QStringList lostRuns; // the start number of each car whose run was lost, empty if none
    QStringList skipped;  // the events left out, with their lines
    JournalSummary summary;
    QStringList noted; // restored otherwise than they said (a finish for a number no row
                       // carries went to a row without one), with their lines
};
// Told how far a replay has read, in percent; in the replaying thread.
using ReplayProgress = std::function<void(int percent)>;
std::optional<RestoredRace> restoredRace(const QString& path, const QString& bootId);
std::optional<RestoredRace> restoredRace(const QByteArray& text, const QString& path,
                                         const QString& bootId,
                                         const ReplayProgress& progress = {});
std::optional<JournalSummary> journalSummary(const QByteArray& text);
// "Rennen „Seifenkisten Talheim“ vom 17.12.2026, 8 Teilnehmer, 27 Zeiten, zuletzt 14:41"
QString journalDescription(const JournalSummary& summary);

// The changes of the protocol a journal records, each with the length of
// the journal up to and including its line: the text cut there restores the
// race as it stood after it. Each is named as the undo menu named it, by the
// participant it concerned; what could not be replayed is left out.
struct JournalStep {
    QDateTime time;
    QString what; // as the undo menu names it
    qsizetype length;
};
QList<JournalStep> journalSteps(const QByteArray& text);

// What came back, for the status bar: "Wiederhergestellt: 22 Teilnehmer,
// 57 Zeiten, Lauf2, ein Lauf unterwegs seit 00.41,20".
QString restoredSummary(const Race& race, qint64 nowMs);
// What is said when a car's run was lost with the machine's restart.
QString lostRunText(const QStringList& startNumbers);
// What is said when events were left out of a restore.
QString skippedText(const QStringList& skipped);
// What is said of events restored otherwise than they said.
QString notedText(const QStringList& noted);

// How a journal ended: not at all (the program was killed or crashed), with
// changes left unsaved at a normal end, or done with (closed after saving, or
// its offer declined). Its last complete line tells; `end` is the journal or
// its last part.
enum class JournalEnd { Abnormal, Unsaved, Done };
JournalEnd journalEnd(const QByteArray& end);
// The last line of a normal end, with what it leaves unsaved.
QStringList programEndFields(bool unsaved);
