#pragma once

#include "ProtocolRow.h"
#include "Ranking.h"
#include "RunState.h"
#include "platform/Clock.h"

#include <QList>
#include <optional>
#include <variant>

// Where a start or finish came from; the journal names it.
enum class RunSource { Barrier, Key, Button };
enum class Barrier { Start, Finish };

// Why the whole protocol is replaced; it decides what the controls do.
enum class NewProtocolKind { Cleared, StartersTakenOver, Opened, Restored, Snapshot };

// A barrier's stamp uncertain by more than this is marked in the journal and
// said at once; within it, the booking's cut to hundredths hides it.
inline constexpr Uncertainty kCertainWithin{2};

// Every change of the race is one of these. A command builds it, the journal
// writes it, and Race::apply makes it; restoring applies the journal's events
// the same way.
namespace RaceEvents {
struct Start {
    Stamp stamp;
    RunSource source;
    QString bootId;            // the machine's start the stamp counts from
    Uncertainty uncertainty{}; // the change may have come this much before the stamp
    // With several cars on the course: the car started (empty: nobody was
    // picked), and the one the start-number box moves on to.
    QString startNumber = QString(), next = QString();
};
struct Finish {
    Stamp stamp;
    RunSource source;
    QString startNumber; // empty: booked into a new row without start number
    Run run;
    RaceTime time;
    Uncertainty uncertainty{};
    // With several cars on the course: the start of the car that finished.
    std::optional<Stamp> carStart = std::nullopt;
};
struct Stop {
    Stamp stamp;
    RaceTime time;
};
struct FalseStart {};
// Rows are counted as the grid counts them: the header is row 0.
struct EditCell {
    int row, column;
    QString oldText, text;
};
struct Replace {
    int row, column;
    QString startNumber;
};
struct DeleteRow {
    int row;
};
struct Compute {
    int participants; // the first rows ranked; kEveryParticipant: every row with a start number
    TieRule ties = TieRule::RowOrder;
};
struct SetTitle {
    QString title;
};
struct ChooseRun {
    Run run;
};
struct SetLock {
    Barrier barrier;
    bool locked;
};
struct PickStartNumber {
    QString startNumber;
};
struct StarterListClosed {};
// With several cars on the course: the car the next start starts.
struct PickStarter {
    QString startNumber;
};
// Whether several cars may be on the course at once; changed between runs only.
struct SetSeveralCars {
    bool on;
};
// A car taken off the course: "NiZ" booked for it, or its run cancelled without a time.
struct TakeOff {
    Stamp carStart;
    QString startNumber;
    bool notFinished;
};
// A finish that went to one car given to another, both stamps kept: to a car
// still on the course (the first goes back on it), or to another that
// finished (the two finishes change places).
struct MoveFinish {
    Stamp finish;
    Stamp fromStart;
    QString fromNumber;
    Stamp toStart;
    QString toNumber;
};
// A car on the course given the number it really has: with several cars its
// own, with one the number its finish goes to (the car picked).
struct RenumberCar {
    Stamp carStart;
    QString from, to;
};
// A time (or a mark) booked into the wrong run moved into another run of its
// row; what stood there (`replaced`, empty for nothing) is gone then.
struct MoveTime {
    int row;
    Run from, to;
    QString time, replaced; // as the cells held them: a cell changed since refuses the move
};
// The protocol was written to this file: nothing of it is left unsaved.
struct Saved {
    QString path;
};
// The last change taken back, or the last taken back done again; the step's
// name is for the journal's reader.
struct Undo {
    QString step;
};
struct Redo {
    QString step;
};
struct NewProtocol {
    NewProtocolKind kind;
    QString reason; // as the journal names it
    QStringList header;
    QList<ProtocolRow> rows;
    QStringList startNumbers;
    QString title;
    // Restored: the run as it stood, the car on the course included; none
    // for a journal written before the run's state was kept.
    std::optional<RunState> run = std::nullopt;
    bool unsaved = false; // restored: changes that were never saved to a file
    // How equal totals are placed from now on, as the protocol's places were
    // made; none: as before (a starter list taken over, a protocol cleared,
    // a file whose places show no tie).
    std::optional<TieRule> ties = std::nullopt;
};
} // namespace RaceEvents

using RaceEvent =
    std::variant<RaceEvents::Start, RaceEvents::Finish, RaceEvents::Stop, RaceEvents::FalseStart,
                 RaceEvents::EditCell, RaceEvents::Replace, RaceEvents::DeleteRow,
                 RaceEvents::Compute, RaceEvents::SetTitle, RaceEvents::ChooseRun,
                 RaceEvents::SetLock, RaceEvents::PickStartNumber, RaceEvents::StarterListClosed,
                 RaceEvents::Saved, RaceEvents::Undo, RaceEvents::Redo, RaceEvents::PickStarter,
                 RaceEvents::SetSeveralCars, RaceEvents::TakeOff, RaceEvents::MoveFinish,
                 RaceEvents::RenumberCar, RaceEvents::MoveTime, RaceEvents::NewProtocol>;
