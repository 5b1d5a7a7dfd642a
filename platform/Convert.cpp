/*
 * Parses a decimal number strictly: spaces, a lone sign and empty text are refused.
 */
#include "Convert.h"

#include "AppError.h"

#include <limits>

int strToInt(const QString& text) {
    qint64 value = 0;
    int i = 0;
    const bool negative = !text.isEmpty() && text[0] == QLatin1Char('-');
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')))
        i = 1;
    bool ok = i < text.size();
    for (; ok && i < text.size(); ++i) {
        const QChar c = text[i];
        ok = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        value = value * 10 + (c.unicode() - '0');
        // One more than the maximum passes here, so that "-2147483648" can be read; without the
        // minus the check below refuses it. Stopping here also keeps long input from overflowing
        // 64 bits.
        ok = ok && value <= qint64(std::numeric_limits<qint32>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (!ok || value > std::numeric_limits<qint32>::max() ||
        value < std::numeric_limits<qint32>::min())
        throw AppError(QStringLiteral("„%1“ ist keine gültige ganze Zahl").arg(text));
    return int(value);
}
