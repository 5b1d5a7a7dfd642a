#pragma once

#include <QList>
#include <QtGlobal>

// What the barriers remember from one change of the lines to the next.
struct BarrierState {
    quint32 lastStatus = 0;  // the last status word that was not 0
    bool wasDsrOnly = false; // the previous word was DSR alone
    bool finishArmed = true; // the finish may fire; set again when its line is at rest
    quint32 previous = 0;    // the word before, 0 included
    // With several cars on the course a start is the start line's own
    // change only: the finish line going off while the start line is still
    // on (pulses of a finish and the next start overlapping) starts no car.
    bool startOnChangeOnly = false;
};

enum class BarrierCall { Start, Finish };

// Mode per barrier: 0 fires when its line comes on, 1 when it goes off, any
// other value leaves the barrier unwatched. The start barrier is on DSR, the
// finish barrier on CTS. Returns the calls that the status word `status`
// makes, in order; a finish signal is used up (disarmed) whether or not the
// call can be made.
QList<BarrierCall> barrierStep(quint32 status, BarrierState& state, int startMode, int finishMode);

// A status word as the barrier watcher saw it change, stamped on the race
// clock the moment it was seen.
struct StampedStatus {
    quint32 status;
    qint64 stampMs;
};

struct StampedCall {
    BarrierCall call;
    qint64 stampMs;
    bool operator==(const StampedCall&) const = default;
};

// The rules over a sequence of changes, in order: each call carries the
// stamp of the change that made it.
QList<StampedCall> barrierCalls(const QList<StampedStatus>& changes, BarrierState& state,
                                int startMode, int finishMode);
