#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <chrono>

// A point on the race clock: milliseconds since the machine's start, on a
// monotonic source. A booked time is the difference of two of them.
struct RaceClock {
    using rep = qint64;
    using period = std::milli;
    using duration = std::chrono::milliseconds;
    using time_point = std::chrono::time_point<RaceClock>;
    static constexpr bool is_steady = true;
};
using Stamp = RaceClock::time_point;
// How much earlier than its stamp a barrier's change may have come.
using Uncertainty = std::chrono::milliseconds;

inline Stamp stampAt(qint64 ms) {
    return Stamp(std::chrono::milliseconds(ms));
}
inline qint64 msOf(Stamp stamp) {
    return stamp.time_since_epoch().count();
}

// Milliseconds from a monotonic source that counts from the machine's start:
// a run across midnight or a change of the system clock still measures its
// true time, and a stamp taken before a crash still means the same after it,
// as long as the machine was not started again. Tests hand in a clock they step.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    Stamp now() const { return stampAt(nowMs()); }
    // Which start of the machine the stamps count from.
    virtual QString bootId() const = 0;
    // The date and time of day, for the record (journal lines, file names,
    // printed dates); no time is ever measured with it.
    virtual QDateTime wallTime() const { return QDateTime::currentDateTime(); }
};

class SteadyClock final : public Clock {
public:
    SteadyClock();
    qint64 nowMs() const override;
    QString bootId() const override { return m_bootId; }

private:
    QString m_bootId;
};
