#pragma once

#include "ProtocolRow.h"
#include "RunController.h"
#include "platform/Clock.h"

#include <optional>

// The car that finished last, with its time: what the scoreboard shows until the next.
struct Finisher {
    QString startNumber; // empty: booked into a row without start number
    RaceTime time;
    bool operator==(const Finisher&) const = default;
};

// The state of the run at the timing table.
struct RunState {
    Run run = Run::PreRun;      // the run the next finish is booked to
    std::optional<Stamp> start; // a car is on the course, started at this stamp
    QString startBootId;        // of the machine's start the stamp counts from
    bool startLocked = true, finishLocked = true;
    QString pickedStartNumber;                       // the car about to finish; empty: none picked
    RaceTime lastTime = RaceTime::fromHundredths(0); // the time shown under the running one
    std::optional<Finisher> lastFinisher;            // none since the protocol was cleared
    Controls controls;

    bool operator==(const RunState&) const = default;
    bool carOnCourse() const { return start.has_value(); }
    // From the start stamp to `stamp`; a stamp before the start (a key
    // pressed while an older barrier change still waited) is no negative time.
    std::chrono::milliseconds elapsed(Stamp stamp) const;
    // A car whose start was stamped before the machine started again (whose
    // boot was not `bootId`) has lost its time: the stamps no longer compare.
    bool runLostTo(const QString& bootId) const;
    // That run ended as by a stop, nothing booked.
    void endLostRun();
};
