#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Milliseconds from a monotonic source that counts from the machine's start:
// a run across midnight or a change of the system clock still measures its
// true time, and a stamp taken before a crash still means the same after it,
// as long as the machine was not started again. Tests hand in a clock they step.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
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
