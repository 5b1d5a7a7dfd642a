/*
 * Turns status words of the two barrier lines into start and finish calls by comparing each word
 * with what BarrierState remembers. barrierCalls passes stamped words through barrierStep in list
 * order, and one word may yield no call, one or both.
 */
#include "BarrierRules.h"

#include "platform/ModemStatus.h"

QList<BarrierCall> barrierStep(quint32 s, BarrierState& state, int startMode, int finishMode) {
    constexpr quint32 none = 0, cts = kCtsOn, dsr = kDsrOn, both = kCtsOn | kDsrOn;
    const quint32 l = state.lastStatus;
    const bool p = state.wasDsrOnly;
    const bool a = state.finishArmed;
    QList<BarrierCall> calls;

    const bool dsrRose = (s & dsr) && !(state.previous & dsr);
    const bool dsrFell = !(s & dsr) && (state.previous & dsr);
    const bool edges = state.startOnChangeOnly;
    // Without the flag a lone DSR always starts, so 48 followed by 32 starts again; dsrRose is
    // false there.
    if (startMode == 0 && (edges ? dsrRose : (s == dsr || (s == both && l == cts))))
        calls << BarrierCall::Start;
    if (finishMode == 0 && a && (s == cts || (s == both && l == dsr))) {
        calls << BarrierCall::Finish;
        state.finishArmed = false;
    }
    if (startMode == 1 && (edges ? dsrFell : ((s == cts && l == both) || (s == none && p))))
        calls << BarrierCall::Start;
    if (finishMode == 1 && a && (s == none || (s == dsr && l == both))) {
        calls << BarrierCall::Finish;
        state.finishArmed = false;
    }
    if (finishMode == 0 && (s == none || s == dsr))
        state.finishArmed = true;
    if (finishMode == 1 && (s == cts || s == both))
        state.finishArmed = true;

    state.wasDsrOnly = s == dsr;
    state.previous = s;
    // A 0 does not erase the memory: in 16, 0, 48 the 48 still finds 16 here and starts.
    if (s != 0)
        state.lastStatus = s;
    return calls;
}

QList<StampedCall> barrierCalls(const QList<StampedStatus>& changes, BarrierState& state,
                                int startMode, int finishMode) {
    // The state stays as the last change left it, so a later call can continue the sequence.
    QList<StampedCall> calls;
    for (const StampedStatus& change : changes)
        for (BarrierCall call : barrierStep(change.status, state, startMode, finishMode))
            calls.append({call, change.stampMs});
    return calls;
}
