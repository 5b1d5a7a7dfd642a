#pragma once

#include <QList>
#include <QtGlobal>

// What the barriers remember from one tick to the next.
struct BarrierState {
    quint32 lastStatus = 0;  // the last status word that was not 0
    bool wasDsrOnly = false; // the previous tick saw DSR alone
    bool finishArmed = true; // the finish may fire; set again when its line is at rest
};

enum class BarrierCall { Start, Finish };

// Mode per barrier: 0 fires when its line comes on, 1 when it goes off, any
// other value leaves the barrier unwatched. The start barrier is on DSR, the
// finish barrier on CTS. Returns the calls to make, in order; a finish signal
// is used up (disarmed) whether or not the call can be made.
QList<BarrierCall> barrierStep(quint32 status, BarrierState& state, int startMode, int finishMode);
