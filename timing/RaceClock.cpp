#include "RaceClock.h"

#include "TimeText.h"

#include <algorithm>

void RaceClock::start(qint64 stampMs) {
    m_startStamp = stampMs;
    m_running = true;
}

qint64 RaceClock::stop(qint64 stampMs) {
    m_running = false;
    // A finish stamped before the start (a key pressed while an earlier
    // barrier change still waited in the queue) is no negative time.
    return std::max<qint64>(0, stampMs - m_startStamp);
}

std::optional<QString> RaceClock::display(qint64 nowMs) const {
    if (!m_running)
        return std::nullopt;
    return timeText(std::max<qint64>(0, nowMs - m_startStamp));
}
