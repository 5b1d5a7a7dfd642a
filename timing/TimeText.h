#pragma once

#include <QString>

// "mm.ss,hh": minutes within the hour, seconds, hundredths cut (not rounded)
// from the milliseconds. Whole hours are dropped.
QString timeText(qint64 elapsedMs);

inline const QString kIdleTime = QStringLiteral("00.00,00");
