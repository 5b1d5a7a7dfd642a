#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Milliseconds from a monotonic source: a run across midnight or a change of
// the system clock still measures its true time. Tests hand in a clock they step.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
};

class SteadyClock final : public Clock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
