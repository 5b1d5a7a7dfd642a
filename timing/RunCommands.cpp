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

RaceEvents::Stop stopCommand(const RunState& run, qint64 stampMs) {
    return {stampMs, RaceTime::booked(run.elapsedMs(stampMs))};
}

std::optional<QString> runningTime(const RunState& run, qint64 nowMs) {
    if (!run.carOnCourse())
        return std::nullopt;
    return RaceTime::booked(run.elapsedMs(nowMs)).text();
}
