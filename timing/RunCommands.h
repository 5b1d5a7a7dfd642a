#pragma once

#include "protocol/RaceEvent.h"

#include <optional>

struct RunState;

// The run controller's commands as events, from the run's state and the
// stamp the command was seen at. Start and Finish come from the button, the
// key or the light barrier alike: each does nothing while its control is off
// or its barrier locked.
// `bootId` names the machine's start the stamp counts from; `uncertaintyMs`
// how much earlier than its stamp a barrier's change may have come.
std::optional<RaceEvent> startCommand(const RunState& run, qint64 stampMs, RunSource source,
                                      const QString& bootId, int uncertaintyMs = 0);
// The booked time is the finish stamp minus the start stamp, cut to hundredths.
std::optional<RaceEvent> finishCommand(const RunState& run, qint64 stampMs, RunSource source,
                                       int uncertaintyMs = 0);
RaceEvents::Stop stopCommand(const RunState& run, qint64 stampMs);

// The running time for the display at `nowMs`; nothing between runs.
std::optional<QString> runningTime(const RunState& run, qint64 nowMs);
