#include "RunCommands.h"

#include "protocol/Race.h"

std::optional<RaceEvent> startCommand(const RunState& run, Stamp stamp, RunSource source,
                                      const QString& bootId, Uncertainty uncertainty) {
    if (!run.controls.start || run.startLocked)
        return std::nullopt;
    return RaceEvents::Start{stamp, source, bootId, uncertainty};
}

std::optional<RaceEvent> finishCommand(const RunState& run, Stamp stamp, RunSource source,
                                       Uncertainty uncertainty) {
    if (!run.controls.finish || run.finishLocked)
        return std::nullopt;
    return RaceEvents::Finish{
        stamp,      source, run.pickedStartNumber, run.run, RaceTime::booked(run.elapsed(stamp)),
        uncertainty};
}

int bookedRow(const RaceEvents::Finish& finish, const Race& race) {
    for (int r = 1; r < race.rowCount() && !finish.startNumber.isEmpty(); ++r)
        if (race.rows()[r - 1].startNumber == finish.startNumber)
            return r;
    return race.rowCount() - 1;
}

RaceEvents::Stop stopCommand(const RunState& run, Stamp stamp) {
    return {stamp, RaceTime::booked(run.elapsed(stamp))};
}

std::optional<QString> runningTime(const RunState& run, Stamp now) {
    if (!run.carOnCourse())
        return std::nullopt;
    return RaceTime::booked(run.elapsed(now)).text();
}
