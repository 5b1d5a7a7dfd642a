#include "RaceClock.h"

#include "TimeText.h"

std::optional<QString> RaceClock::step(qint64 nowMs) {
    if (m_latchStart) {
        m_startStamp = nowMs;
        m_latchStart = false;
    }
    if (!m_running)
        return std::nullopt;
    return timeText(nowMs - m_startStamp);
}
