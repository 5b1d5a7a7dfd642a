#pragma once

#include "protocol/RaceEvent.h"
#include "protocol/StartOrder.h"

#include <optional>

class Race;
struct RunState;

// The run controller's commands as events, from the run's state and the
// stamp the command was seen at. Start and Finish come from the button, the
// key or the light barrier alike: each does nothing while its control is off
// or its barrier locked.
// `bootId` names the machine's start the stamp counts from; `uncertainty`
// how much earlier than its stamp a barrier's change may have come.
std::optional<RaceEvent> startCommand(const RunState& run, Stamp stamp, RunSource source,
                                      const QString& bootId, Uncertainty uncertainty = {});
// With several cars on the course allowed, the car picked for the start is
// started and the start-number box moves on in the run's start order; a car
// already on the course is not started twice: that start is kept without number.
std::optional<RaceEvent> startCommand(const Race& race, Stamp stamp, RunSource source,
                                      const QString& bootId, Uncertainty uncertainty,
                                      StartOrder order);
// The booked time is the finish stamp minus the start stamp, cut to hundredths.
std::optional<RaceEvent> finishCommand(const RunState& run, Stamp stamp, RunSource source,
                                       Uncertainty uncertainty = {});
// The data row a finish was booked to: its start number's, or the last.
int bookedRow(const RaceEvents::Finish& finish, const Race& race);

RaceEvents::Stop stopCommand(const RunState& run, Stamp stamp);

// The running time for the display at `nowMs`; nothing between runs.
std::optional<QString> runningTime(const RunState& run, Stamp now);
// Milliseconds from `now` until the running time shows its next hundredth.
int msToNextHundredth(const RunState& run, Stamp now);

// The cars on the course as a question names them: "Ein Fahrzeug ist",
// "Start-Nr. 7 ist", "3 Fahrzeuge (7, 9, ohne Nr.) sind".
QString carsOutText(const RunState& run);
