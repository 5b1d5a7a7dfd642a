/*
 * Turns race times between text, hundredths and one stored number, whose sign tells a time (zero
 * or more) from the negative codes for empty, text and marks. Reading keeps as a number just what
 * text() would write back unchanged; other wording is stored verbatim, except marks, which
 * runMarkOf picks out first.
 */
#include "RaceTime.h"

namespace {

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool digits(const QString& text, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count; ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

// The hundredths of a text that formats back to exactly itself; -1 for any other.
int exactHundredths(const QString& text) {
    // Shorter texts make m negative and fail the first test, before any character is indexed.
    const qsizetype m = text.size() - 6; // digits of the minutes
    if ((m != 2 && m != 3) || !digits(text, 0, m) || text[m] != QLatin1Char('.') ||
        !digits(text, m + 1, 2) || text[m + 3] != QLatin1Char(',') || !digits(text, m + 4, 2))
        return -1;
    const int minutes = text.left(m).toInt();
    const int seconds = text.mid(m + 1, 2).toInt();
    // Refuses "012.00,00", which would come back as "12.00,00".
    if (seconds > 59 || (m == 3) != (minutes >= 100))
        return -1;
    return minutes * 6000 + seconds * 100 + text.right(2).toInt();
}

} // namespace

RaceTime RaceTime::fromHundredths(int hundredths) {
    RaceTime t;
    // A negative value would be read as one of the codes, -1 as empty.
    t.m_value = std::max(hundredths, 0);
    return t;
}

RaceTime RaceTime::booked(qint64 elapsedMs) {
    // 3725678 ms gives 372567 hundredths, less the hour 12567: "02.05,67".
    return fromHundredths(int((std::max<qint64>(elapsedMs, 0) / 10) % 360000));
}

RaceTime RaceTime::fromText(const QString& text) {
    if (const auto mark = runMarkOf(text))
        return fromMark(*mark);
    RaceTime t;
    if (text.isEmpty())
        return t;
    t.m_value = exactHundredths(text);
    // The -1 of a failed parse equals kEmpty, so it must become kText or the text would count as
    // empty.
    if (t.m_value < 0) {
        t.m_value = kText;
        t.m_text = new Text(text);
    }
    return t;
}

std::optional<RaceTime> RaceTime::clockTime(const QString& text) {
    constexpr int kHour = 360000; // hundredths: the clock drops whole hours
    // Eight characters rule out three-digit minutes; "59.59,99" passes, "60.00,00" does not.
    const int hundredths = text.size() == 8 ? exactHundredths(text) : -1;
    if (hundredths < 0 || hundredths >= kHour)
        return std::nullopt;
    return fromHundredths(hundredths);
}

RaceTime RaceTime::fromMark(RunMark mark) {
    RaceTime t;
    t.m_value = kMarks + int(mark);
    return t;
}

std::optional<int> RaceTime::hundredths() const {
    if (m_value < 0)
        return std::nullopt;
    return m_value;
}

std::optional<RunMark> RaceTime::mark() const {
    // Marks occupy kMarks up to just below kText, so a RunMark must lie within 0 to 13.
    if (m_value < kMarks || m_value >= kText)
        return std::nullopt;
    return RunMark(m_value - kMarks);
}

bool RaceTime::operator==(const RaceTime& other) const {
    if (m_value != other.m_value)
        return false;
    // m_text is set only along with kText, so it is dereferenced only then.
    return m_value != kText || m_text->text == other.m_text->text;
}

QString RaceTime::text() const {
    if (m_value == kEmpty)
        return QString();
    if (m_value == kText)
        return m_text->text;
    if (const auto m = mark())
        return runMarkText(*m);
    // "mm.ss,hh" written in place: lists of thousands of times ask for it.
    const int rest = m_value % 6000;
    const int parts[] = {m_value / 6000, rest / 100, rest % 100};
    if (parts[0] > 99) // a total over 100 minutes
        return twoDigits(parts[0]) + QLatin1Char('.') + twoDigits(parts[1]) + QLatin1Char(',') +
               twoDigits(parts[2]);
    // The fill already supplies the dot at index 2; index 5 becomes the comma below.
    QString out(8, QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        out[3 * i] = QLatin1Char(char('0' + parts[i] / 10 % 10));
        out[3 * i + 1] = QLatin1Char(char('0' + parts[i] % 10));
    }
    out[5] = QLatin1Char(',');
    return out;
}
