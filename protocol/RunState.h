#pragma once

#include "ProtocolRow.h"
#include "RunController.h"

#include <optional>

// The state of the run at the timing table.
struct RunState {
    Run run = Run::PreRun;              // the run the next finish is booked to
    std::optional<qint64> startStampMs; // a car is on the course, started at this stamp
    QString startBootId;                // of the machine's start the stamp counts from
    bool startLocked = true, finishLocked = true;
    QString pickedStartNumber;                       // the car about to finish; empty: none picked
    RaceTime lastTime = RaceTime::fromHundredths(0); // the time shown under the running one
    Controls controls;

    bool operator==(const RunState&) const = default;
    bool carOnCourse() const { return startStampMs.has_value(); }
    // From the start stamp to `stampMs`; a stamp before the start (a key
    // pressed while an older barrier change still waited) is no negative time.
    qint64 elapsedMs(qint64 stampMs) const;
};
