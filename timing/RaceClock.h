#pragma once

#include <QString>
#include <optional>

// The run's start stamp and the time between two stamps. Every stamp is
// taken where the event was seen (the barrier watcher's thread, or the key
// or button handler), never read off the display.
class RaceClock {
public:
    void start(qint64 stampMs);
    // Ends the run; its time, from the start stamp to `stampMs`.
    qint64 stop(qint64 stampMs);
    bool running() const { return m_running; }

    // The running time's text at `nowMs`, for the display; nothing between runs.
    std::optional<QString> display(qint64 nowMs) const;

private:
    bool m_running = false;
    qint64 m_startStamp = 0;
};
