#include "CellNotation.h"

#include <QDate>
#include <QTime>

QString germanNumber(double value) {
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

QString booleanText(bool value) {
    return value ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
}

NumberKind formatKind(int id, const QString& code) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
        return NumberKind::Time;
    if (id == 22)
        return NumberKind::DateTime;
    if (code.isEmpty())
        return NumberKind::Plain;
    // A custom code: its letters outside quoted text, escapes and [colour] or
    // [$-locale] sections tell.
    QString letters;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            bracket = true;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && c == QLatin1Char('\\'))
            ++i;
        else if (!quoted && !bracket)
            letters += c.toLower();
    }
    if (letters.contains(QLatin1String("general")))
        return NumberKind::Plain;
    const bool date = letters.contains(QLatin1Char('d')) || letters.contains(QLatin1Char('y'));
    const bool time = letters.contains(QLatin1Char('h')) || letters.contains(QLatin1Char('s'));
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    return letters.contains(QLatin1Char('m')) ? NumberKind::Date : NumberKind::Plain;
}

// A serial date as Excel shows it under German settings.
QString germanSerial(double serial, NumberKind kind, bool from1904) {
    // Excel shows no date before its first day nor after 31.12.9999 (only "###");
    // such a cell, or one that is no number at all, keeps its number.
    const double end = from1904 ? 2957004.0 : 2958466.0;
    if (kind == NumberKind::Plain || !(serial >= 0.0 && serial < end))
        return germanNumber(serial);
    qint64 seconds = qRound64(serial * 86400.0);
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate date = from1904 ? QDate(1904, 1, 1).addDays(days) : QDate(1899, 12, 31).addDays(days);
    // Excel's 1900 calendar has a 29 February 1900; later days are one off.
    if (!from1904 && days >= 60)
        date = date.addDays(-1);
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    const QString day = date.toString(QStringLiteral("dd.MM.yyyy"));
    switch (kind) {
    case NumberKind::Date:
        return day;
    case NumberKind::Time:
        return time;
    case NumberKind::DateTime:
        return day + QLatin1Char(' ') + time;
    case NumberKind::Plain:
        break;
    }
    return germanNumber(serial);
}

QString columnName(int col) {
    QString name;
    for (++col; col > 0; col = (col - 1) / 26)
        name.prepend(QChar(u'A' + (col - 1) % 26));
    return name;
}
