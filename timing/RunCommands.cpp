#include "RunCommands.h"

#include "protocol/Race.h"

std::optional<RaceEvent> startCommand(const RunState& run, qint64 stampMs, RunSource source,
                                      const QString& bootId, int uncertaintyMs) {
    if (!run.controls.start || run.startLocked)
        return std::nullopt;
    return RaceEvents::Start{stampMs, source, bootId, uncertaintyMs};
}

std::optional<RaceEvent> finishCommand(const RunState& run, qint64 stampMs, RunSource source,
                                       int uncertaintyMs) {
    if (!run.controls.finish || run.finishLocked)
        return std::nullopt;
    return RaceEvents::Finish{stampMs,
                              source,
                              run.pickedStartNumber,
                              run.run,
                              RaceTime::booked(run.elapsedMs(stampMs)),
                              uncertaintyMs};
}

std::optional<QString> keepBookedTime(RaceEvents::Finish& finish, const Race& race) {
    if (finish.startNumber.isEmpty())
        return std::nullopt;
    const int column = runColumnOf(finish.run);
    for (const ProtocolRow& row : race.rows()) {
        if (row.startNumber == finish.startNumber && !row.text(column).isEmpty()) {
            finish.startNumber.clear();
            return row.text(column);
        }
    }
    return std::nullopt;
}

int bookedRow(const RaceEvents::Finish& finish, const Race& race) {
    for (int r = 1; r < race.rowCount() && !finish.startNumber.isEmpty(); ++r)
        if (race.rows()[r - 1].startNumber == finish.startNumber)
            return r;
    return race.rowCount() - 1;
}

RaceEvents::Stop stopCommand(const RunState& run, qint64 stampMs) {
    return {stampMs, RaceTime::booked(run.elapsedMs(stampMs))};
}

std::optional<QString> runningTime(const RunState& run, qint64 nowMs) {
    if (!run.carOnCourse())
        return std::nullopt;
    return RaceTime::booked(run.elapsedMs(nowMs)).text();
}
