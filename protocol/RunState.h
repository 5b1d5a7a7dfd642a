#pragma once

#include "ProtocolRow.h"
#include "RunController.h"
#include "platform/Clock.h"

#include <QList>
#include <optional>

// The car that finished last, with its time: what the scoreboard shows until the next.
struct Finisher {
    QString startNumber; // empty: booked into a row without start number
    RaceTime time;
    bool operator==(const Finisher&) const = default;
};

// A car on the course while several may be: timed from its own start, into
// the run it started in.
struct CarOnCourse {
    Stamp start;
    QString bootId;      // of the machine's start the stamp counts from
    QString startNumber; // empty: a start with nobody picked for it
    Run run = Run::PreRun;
    bool operator==(const CarOnCourse&) const = default;
    bool is(Stamp stamp, const QString& number) const {
        return start == stamp && startNumber == number;
    }
};

// A finish of the last few, kept so that it can be moved to another car.
struct FinishedCar {
    CarOnCourse car;
    Stamp finish;
    RaceTime time;
    bool operator==(const FinishedCar&) const = default;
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
    // Several cars on the course at once: each is started with its number and
    // kept here, oldest start first; `start` is then unused.
    bool severalCars = false;
    QList<CarOnCourse> course;
    QString nextStarter;         // the car the next start starts; empty: nobody picked
    QList<FinishedCar> finished; // the latest finishes, newest last

    static constexpr qsizetype kFinishesKept = 10;

    bool operator==(const RunState&) const = default;
    bool carOnCourse() const { return start.has_value() || !course.isEmpty(); }
    // The cars out there, oldest first; with one car, the one started, under
    // the number picked for its finish.
    QList<CarOnCourse> cars() const;
    // The car the next finish goes to: the one picked, else the oldest on the course.
    const CarOnCourse* matchedCar() const;
    // From the start stamp to `stamp`; a stamp before the start (a key
    // pressed while an older barrier change still waited) is no negative time.
    // With several cars: of the car the next finish goes to.
    std::chrono::milliseconds elapsed(Stamp stamp) const;
    // A car whose start was stamped before the machine started again (whose
    // boot was not `bootId`) has lost its time: the stamps no longer compare.
    // Those runs are ended as by a stop, nothing booked; the start numbers
    // of the cars they were (empty for a car without one) are returned.
    QStringList endRunsLostTo(const QString& bootId);
    // The controls once a car left the course: those of `event` when it was the last.
    void carLeft(RunEvent event);
};

// A car's start number as the window and the lists show it: "ohne Nr." for none.
QString carNumberText(const QString& startNumber);

// From `start` to `stamp`, never negative.
std::chrono::milliseconds elapsedSince(Stamp start, Stamp stamp);
