#include "TimeText.h"

QString timeText(qint64 elapsedMs) {
    const qint64 e = std::max<qint64>(elapsedMs, 0);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two((e / 60000) % 60) + QLatin1Char('.') + two((e % 60000) / 1000) + QLatin1Char(',') +
           two((e % 1000) / 10);
}
