#pragma once

#include <QString>
#include <optional>

// The run flags and the start stamp. Start sets the latch; the next clock
// step takes the stamp, so a start from the barrier (seen earlier in the same
// tick) is stamped in that tick and one by button or key in the next.
class RaceClock {
public:
    void start() { m_latchStart = m_running = true; }
    void stop() { m_running = false; }

    // Latch, then clock step; returns the running time's text while running.
    std::optional<QString> step(qint64 nowMs);

private:
    bool m_latchStart = false;
    bool m_running = false;
    qint64 m_startStamp = 0;
};
