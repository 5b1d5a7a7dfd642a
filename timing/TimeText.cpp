/*
 * Cuts the milliseconds through RaceTime, so display and protocol texts agree.
 */
#include "TimeText.h"

#include "protocol/RaceTime.h"

QString timeText(qint64 elapsedMs) {
    return RaceTime::booked(elapsedMs).text();
}
