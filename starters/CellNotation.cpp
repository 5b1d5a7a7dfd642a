/*
 * Writes numbers, booleans and column indexes as German spreadsheets show them.
 */
#include "CellNotation.h"

QString germanNumber(double value) {
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

QString booleanText(bool value) {
    return value ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
}

QString columnName(int col) {
    QString name;
    // Column 27 becomes 28: B, then 27 / 26 = 1: A, giving AB.
    for (++col; col > 0; col = (col - 1) / 26)
        name.prepend(QChar(u'A' + (col - 1) % 26));
    return name;
}
