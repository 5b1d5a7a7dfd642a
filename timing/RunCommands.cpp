/*
 * Builds the events for start, finish and stop from the current run state, and the texts and
 * timing the display needs. Nothing here changes the race: the functions read it and return a
 * value, and a start or finish that is disabled or locked gives nullopt.
 */
#include "RunCommands.h"

#include "protocol/Race.h"
#include "protocol/StartOrder.h"

std::optional<RaceEvent> startCommand(const RunState& run, Stamp stamp, RunSource source,
                                      const QString& bootId, Uncertainty uncertainty) {
    if (!run.controls.start || run.startLocked)
        return std::nullopt;
    return RaceEvents::Start{stamp, source, bootId, uncertainty};
}

// Adds the start numbers to the plain start above when several cars may be out.
std::optional<RaceEvent> startCommand(const Race& race, Stamp stamp, RunSource source,
                                      const QString& bootId, Uncertainty uncertainty,
                                      StartOrder order) {
    auto event = startCommand(race.run(), stamp, source, bootId, uncertainty);
    const RunState& run = race.run();
    if (!event || !run.severalCars)
        return event;
    auto& start = std::get<RaceEvents::Start>(*event);
    const bool onCourse = std::any_of(run.course.cbegin(), run.course.cend(), [&](const auto& car) {
        return car.startNumber == run.nextStarter;
    });
    // If number 7 is next but still on the course, this start goes without a number, so 7 is not
    // out twice.
    start.startNumber = onCourse ? QString() : run.nextStarter;
    QList<CarOnCourse> course = run.course;
    // The race does not hold this start yet, so a copy of the course with the new car added is
    // used to choose the next starter.
    course << CarOnCourse{stamp, bootId, start.startNumber, run.run};
    start.next = nextStarter(startOrder(race.startNumbers(), race.rows(), run.run, order),
                             race.rows(), course, run.run, run.nextStarter);
    return event;
}

// With several cars on the course, the finish goes to the car picked or the
// oldest, from that car's own start, into the run it started in.
std::optional<RaceEvent> finishCommand(const RunState& run, Stamp stamp, RunSource source,
                                       Uncertainty uncertainty) {
    if (!run.controls.finish || run.finishLocked)
        return std::nullopt;
    if (const CarOnCourse* car = run.matchedCar())
        return RaceEvents::Finish{stamp,
                                  source,
                                  car->startNumber,
                                  car->run,
                                  RaceTime::booked(elapsedSince(car->start, stamp)),
                                  uncertainty,
                                  car->start};
    // No car matched: the time counts from the run's own start.
    return RaceEvents::Finish{
        stamp,      source, run.pickedStartNumber, run.run, RaceTime::booked(run.elapsed(stamp)),
        uncertainty};
}

// Rows count from 1, so row r is rows()[r - 1]. The first match wins; an empty or unknown number
// gives the last row.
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
    // Goes through the same booked() as a finish, so equal elapsed times read alike.
    return RaceTime::booked(run.elapsed(now)).text();
}

int msToNextHundredth(const RunState& run, Stamp now) {
    const qint64 elapsed = run.carOnCourse() ? run.elapsed(now).count() : 0;
    // From 1 to 10, never 0: 1234 ms gives 6, 1230 gives 10. A negative remainder would exceed 10,
    // hence the separate case.
    return elapsed < 0 ? 10 : int(10 - elapsed % 10);
}

// Each text ends in its verb, for the caller to continue. An empty course still reads as one car
// out.
QString carsOutText(const RunState& run) {
    if (run.course.isEmpty())
        return run.pickedStartNumber.isEmpty()
                   ? QStringLiteral("Ein Fahrzeug ist")
                   : QStringLiteral("Ein Fahrzeug (Ziel Start-Nr. %1) ist")
                         .arg(run.pickedStartNumber);
    QStringList numbers;
    for (const CarOnCourse& car : run.course)
        numbers << (car.startNumber.isEmpty() ? QStringLiteral("ohne Nr.") : car.startNumber);
    if (numbers.size() == 1)
        return run.course.first().startNumber.isEmpty()
                   ? QStringLiteral("Ein Fahrzeug ohne Nr. ist")
                   : QStringLiteral("Start-Nr. %1 ist").arg(numbers.first());
    return QStringLiteral("%1 Fahrzeuge (%2) sind").arg(numbers.size()).arg(numbers.join(", "));
}
