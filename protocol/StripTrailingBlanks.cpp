/*
 * Counts back from the end; a text of blanks becomes empty.
 */
#include "StripTrailingBlanks.h"

QString StripTrailingBlanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}
