/*
 * Reads a spreadsheet format code into tokens once, at construction, and shows values by walking
 * those tokens. The constructor takes one section at a time through readTokens, then settles it as
 * a date or a number, which gives ambiguous symbols their meaning, and sets the text section
 * apart. show picks a section by sign or condition and passes it to showDate or showNumber, while
 * showText uses the text section alone. Settling must come before showing, because the latter
 * relies on the changed tokens, the shift and the grouping. An unreadable code leaves no sections,
 * and numbers then appear in plain German notation.
 */
#include "NumberFormat.h"

#include "CellNotation.h"
#include "Fraction.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Part = NumberFormat::Part;
using Token = NumberFormat::Token;
using Section = NumberFormat::Section;
using System = NumberFormat::System;

// Spreadsheets take codes of at most 255 characters; a longer one is none they
// wrote, and showing it could cost without bound.
constexpr qsizetype kLongestCode = 255;

bool isDigit(Part p) {
    return p == Part::Digit0 || p == Part::DigitHash || p == Part::DigitSpace;
}

// This compares by the order of the enumerators, so a new kind of date token has to be declared
// between Year and AmPm to count as one.
bool isDatePart(Part p) {
    return p >= Part::Year && p <= Part::AmPm;
}

Token literal(const QString& text) {
    return {Part::Literal, text};
}

// Near the end of the code, mid() returns fewer characters than `word` has, so the comparison
// fails without a bounds check.
bool startsWith(const QString& code, qsizetype i, QLatin1String word) {
    return QStringView(code).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// A locale's tag in a bracket ("409", "10407", "de-DE", "x-sysdate"): the
// system's long date or time, which are shown in their German form, or a
// language, of which English changes the names of months and days.
void readLocale(const QString& tag, Section& s) {
    const QString t = tag.toLower();
    if (t == QLatin1String("f800") || t == QLatin1String("x-sysdate"))
        s.system = System::LongDate;
    else if (t == QLatin1String("f400") || t == QLatin1String("x-systime"))
        s.system = System::Time;
    bool hex = false;
    const uint id = t.toUInt(&hex, 16);
    // The low ten bits of a locale number are its language: 409 and 809 both give 09, English,
    // while 407 and 10407 give 07. A tag that is no hexadecimal number, such as "en-GB", is judged
    // by its first two letters.
    s.englishNames = hex ? (id & 0x3FF) == 0x09 : t.startsWith(QLatin1String("en"));
}

// What a [bracket] holds: a currency symbol and a locale, a condition, an
// elapsed time; colours and number systems show nothing.
bool readBracket(const QString& inside, Section& s) {
    if (inside.startsWith(QLatin1Char('$'))) {
        const qsizetype dash = inside.indexOf(QLatin1Char('-'));
        // "$€-407" gives the symbol "€" and the tag "407". In "$-409" the symbol is empty, so the
        // bracket adds no token and only sets the language.
        const QString symbol = inside.mid(1, dash < 0 ? -1 : dash - 1);
        if (!symbol.isEmpty())
            s.tokens << literal(symbol);
        if (dash >= 0)
            readLocale(inside.mid(dash + 1), s);
        return true;
    }
    if (!inside.isEmpty() && QStringLiteral("<>=").contains(inside[0])) {
        // The two-character operators have to come first: "<=5" would otherwise match "<" and
        // leave "=5", which is no number.
        for (const char* op : {"<=", ">=", "<>", "<", ">", "="}) {
            if (inside.startsWith(QLatin1String(op))) {
                bool ok = false;
                s.condition = QLatin1String(op);
                s.limit = inside.mid(qsizetype(qstrlen(op))).toDouble(&ok);
                // A limit that is not a number makes the whole code unreadable, since the
                // constructor gives up on false.
                return ok;
            }
        }
    }
    const QString lower = inside.toLower();
    // This holds for one letter repeated: "hh" becomes elapsed hours of width 2. A word such as
    // "Red" adds no token, yet the bracket is accepted.
    if (!lower.isEmpty() && lower.count(lower[0]) == lower.size()) {
        const char letter = lower[0].toLatin1();
        const int width = int(lower.size());
        if (letter == 'h')
            s.tokens << Token{Part::ElapsedHours, {}, width};
        else if (letter == 'm')
            s.tokens << Token{Part::ElapsedMinutes, {}, width};
        else if (letter == 's')
            s.tokens << Token{Part::ElapsedSeconds, {}, width};
    }
    return true;
}

// Quoted text, an escaped character, a blank as wide as a character, a fill
// character: true, and `i` past it, when one stands at `i`.
bool readLiteral(const QString& code, qsizetype& i, Section& s) {
    const QChar c = code[i];
    if (c == QLatin1Char('"')) {
        // A quote that is never closed takes the rest of the code; `i` then lies past the end,
        // which stops the loop in readTokens.
        qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
        if (end < 0)
            end = code.size();
        s.tokens << literal(code.mid(i + 1, end - i - 1));
        i = end + 1;
    } else if (c == QLatin1Char('\\')) {
        // A backslash at the very end gives an empty literal, because mid() has nothing left to
        // take.
        s.tokens << literal(code.mid(i + 1, 1));
        i += 2;
    } else if (c == QLatin1Char('_')) { // the width of the next character: a blank
        s.tokens << literal(QStringLiteral(" "));
        i += 2;
    } else if (c == QLatin1Char('*')) { // the next character fills the column: nothing here
        i += 2;
    } else {
        return false;
    }
    return true;
}

// One section's tokens, from `i` up to its ';' (`more`: another follows) or the code's end.
bool readTokens(const QString& code, qsizetype& i, Section& s, bool* more) {
    const qsizetype n = code.size();
    *more = false;
    // The order of the tests matters: literals go first, so that quoted letters are not read as
    // date codes, and "am/pm" is matched as a word before its "m" could be taken for a month.
    while (i < n) {
        const QChar c = code[i];
        const char lower = c.toLower().toLatin1();
        // A ";" at the very end still announces a section: "0;" has an empty second one, so
        // negative numbers show nothing.
        if (c == QLatin1Char(';')) {
            ++i;
            *more = true;
            return true;
        }
        if (readLiteral(code, i, s)) {
            continue;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0 || !readBracket(code.mid(i + 1, end - i - 1), s))
                return false;
            i = end + 1;
        } else if (lower == 'e' && i + 1 < n &&
                   (code[i + 1] == QLatin1Char('+') || code[i + 1] == QLatin1Char('-'))) {
            // The exponent takes its own placeholders along: "E+00" is one token with the text "+"
            // and width 2, so its zeros are not counted among the number's digits.
            Token t{Part::Exponent, code.mid(i + 1, 1), 0};
            for (i += 2; i < n && QStringLiteral("0#?").contains(code[i]); ++i)
                ++t.width;
            s.tokens << t;
        } else if (startsWith(code, i, QLatin1String("general"))) {
            s.tokens << Token{Part::General, {}};
            i += 7;
        } else if (startsWith(code, i, QLatin1String("am/pm"))) {
            s.tokens << Token{Part::AmPm, {}, 5};
            i += 5;
        } else if (startsWith(code, i, QLatin1String("a/p"))) {
            s.tokens << Token{Part::AmPm, {}, 3};
            i += 3;
        } else if (lower && std::strchr("ymdhs", lower)) {
            // `lower` is 0 for a character outside Latin-1, such as "€", and strchr would find
            // that 0 as the end of its string. Testing `lower` first keeps such a character from
            // being read as a date letter.
            int width = 0;
            for (; i < n && code[i].toLower() == QLatin1Char(lower); ++i)
                ++width;
            // An "m" is always a month at this point; settleDate turns some into minutes, which
            // takes the tokens on both sides.
            const Part part = lower == 'y'   ? Part::Year
                              : lower == 'm' ? Part::Month
                              : lower == 'd' ? Part::Day
                              : lower == 'h' ? Part::Hour
                                             : Part::Second;
            s.tokens << Token{part, {}, width};
        } else {
            static const QHash<QChar, Part> parts{{u'0', Part::Digit0},     {u'#', Part::DigitHash},
                                                  {u'?', Part::DigitSpace}, {u'.', Part::Point},
                                                  {u',', Part::Comma},      {u'%', Part::Percent},
                                                  {u'@', Part::Text},       {u'/', Part::Slash}};
            // A character with no entry in the table, such as "-" or "€", stands for itself.
            const auto part = parts.constFind(c);
            s.tokens << (part != parts.cend() ? Token{*part, {}} : literal(QString(c)));
            ++i;
        }
    }
    return true;
}

// Leads back from a token to its character in the code, for symbols that turn out to be plain text
// once the section is settled.
QString symbolOf(Part p) {
    switch (p) {
    case Part::Digit0:
        return QStringLiteral("0");
    case Part::DigitHash:
        return QStringLiteral("#");
    case Part::DigitSpace:
        return QStringLiteral("?");
    case Part::Point:
        return QStringLiteral(".");
    case Part::Comma:
        return QStringLiteral(",");
    case Part::Percent:
        return QStringLiteral("%");
    case Part::Slash:
        return QStringLiteral("/");
    default:
        return QString();
    }
}

// A date section: "m" is minutes after hours or before seconds; ".0" after
// seconds their fraction; number parts are plain characters.
void settleDate(Section& s) {
    QList<Token>& t = s.tokens;
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (t[k].part == Part::Month) {
            // Literal means "none found yet", so both loops pass over separators and stop at the
            // nearest date part. "hh:mm" finds Hour before and "mm:ss" finds Second after, which
            // makes minutes; "d.m.yyyy" finds Day and Year, so its "m" stays a month.
            Part before = Part::Literal, after = Part::Literal;
            for (qsizetype j = k - 1; j >= 0 && before == Part::Literal; --j)
                before = isDatePart(t[j].part) ? t[j].part : Part::Literal;
            for (qsizetype j = k + 1; j < t.size() && after == Part::Literal; ++j)
                after = isDatePart(t[j].part) ? t[j].part : Part::Literal;
            if (before == Part::Hour || before == Part::ElapsedHours || after == Part::Second ||
                after == Part::ElapsedSeconds)
                t[k].part = Part::Minute;
        } else if (t[k].part == Part::Point && k > 0 &&
                   (t[k - 1].part == Part::Second || t[k - 1].part == Part::ElapsedSeconds) &&
                   k + 1 < t.size() && t[k + 1].part == Part::Digit0) {
            int width = 0;
            while (k + 1 < t.size() && t[k + 1].part == Part::Digit0) {
                t.removeAt(k + 1);
                ++width;
            }
            // The loop has removed all the zeros, but at most three places are shown: "ss.0000"
            // gives thousandths.
            t[k] = Token{Part::SecondFraction, {}, std::min(width, 3)};
        } else if (t[k].part == Part::Slash) {
            // German dates are separated by points, so "dd/mm/yyyy" shows 24.12.2024.
            t[k] = literal(QStringLiteral("."));
        } else if (t[k].part == Part::Exponent) {
            t[k] = literal(QStringLiteral("E") + t[k].text + QString(t[k].width, QLatin1Char('0')));
        } else if (!isDatePart(t[k].part) && t[k].part != Part::Literal) {
            // The point in "d. mmm" was read as a decimal point and becomes a plain one here.
            t[k] = literal(symbolOf(t[k].part));
        }
    }
}

// A number section: commas between digits group thousands, commas after the
// last digit divide by a thousand each, % multiplies by a hundred; a "/"
// between digits makes a fraction.
void settleNumber(Section& s) {
    QList<Token>& t = s.tokens;
    // This needs a pass of its own before any token changes, because showFraction looks for the
    // slash and the placeholders itself.
    bool digits = false, slash = false;
    for (const Token& token : t) {
        digits = digits || isDigit(token.part);
        slash = slash || token.part == Part::Slash;
    }
    if (digits && slash) {
        s.fraction = true; // shown by showFraction, from its tokens as they stand
        return;
    }
    bool afterPoint = false, afterExponent = false;
    for (qsizetype k = 0; k < t.size(); ++k) {
        const Part part = t[k].part;
        if (part == Part::Slash) {
            t[k] = literal(QStringLiteral("/"));
            continue;
        }
        if (afterExponent && (isDigit(part) || part == Part::Point || part == Part::Comma)) {
            t[k] = literal(symbolOf(part)); // the exponent's digits came right after it
            continue;
        }
        afterExponent = afterExponent || part == Part::Exponent;
        if (part == Part::Percent) {
            s.shift += 2;
        } else if (part == Part::Point) {
            if (afterPoint)
                t[k] = literal(QStringLiteral("."));
            afterPoint = true;
        } else if (part == Part::Comma) {
            // Neighbouring commas are skipped so that each one sees the same digits. In "0,," both
            // find the 0 before them and no digit after them, which adds up to a shift of -6:
            // 1234567 shows as 1.
            qsizetype before = k - 1, after = k + 1;
            while (before >= 0 && t[before].part == Part::Comma)
                --before;
            while (after < t.size() && t[after].part == Part::Comma)
                ++after;
            const bool digitBefore = before >= 0 && isDigit(t[before].part);
            const bool digitAfter = after < t.size() && isDigit(t[after].part);
            if (digitBefore && digitAfter && !afterPoint) {
                s.grouping = true;
                // The next token moves into the freed place, so `k` steps back for the loop to
                // reach it.
                t.removeAt(k--);
            } else if (digitBefore && !digitAfter) {
                s.shift -= 3;
                t.removeAt(k--);
            } else {
                // A comma with no digit before it, or between digits after the point, is an
                // ordinary character.
                t[k] = literal(QStringLiteral(","));
            }
        }
    }
    // A point without digits before it still shows the whole part.
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (isDigit(t[k].part))
            break;
        // ".00" becomes "#.00": 12.5 then shows "12,50" instead of losing its 12, while 0.5 shows
        // ",50".
        if (t[k].part == Part::Point) {
            t.insert(k, Token{Part::DigitHash, {}});
            break;
        }
    }
}

// For the number 0 `whole` is empty, which leaves it to the placeholders whether a 0 appears.
struct Digits {
    QString whole, fraction; // whole without leading zeros; fraction of the asked length
    bool shown = true;       // false: too many digits to show
};

// `value` × 10^shift rounded half away from zero to `decimals` places, from its
// 15 significant digits (what spreadsheets show), so 2,675 rounds to 2,68.
Digits decimalDigits(double value, int decimals, int shift) {
    // The value must not be negative, or its sign would be taken for the first digit. `s` receives
    // the 15 digits without their point, and `point` says how many of them stand before it: 2.675
    // gives "267500000000000" and 1.
    const QString e = QString::number(value, 'e', 14);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    QString s = e.left(1) + e.mid(2, at - 2);
    int point = e.mid(at + 1).toInt() + 1 + shift;
    Digits d;
    // A double has at most 309 digits before the point, so only a large positive shift, from many
    // percent signs, leads here.
    if (point > 400) {
        d.shown = false;
        return d;
    }
    // The value is below a tenth of the last place shown and so rounds to zero: 0.04 without
    // decimals has `point` -1.
    if (point + decimals < 0) {
        d.fraction = QString(decimals, QLatin1Char('0'));
        return d;
    }
    // 0.05 has `point` -1; one zero in front makes the digits "0500…" with `point` 0, of which two
    // decimals take "05".
    if (point < 0) {
        s.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    const qsizetype keep = point + decimals;
    if (s.size() <= keep) {
        s += QString(keep - s.size(), QLatin1Char('0'));
    } else {
        // Only the first dropped digit decides. For 2.675 with two decimals "267" is kept, the
        // next digit is 5, and the result is "268".
        const bool up = s[keep] >= QLatin1Char('5');
        s.truncate(keep);
        // Nines turn to 0 and pass the carry to the left. If it runs out of digits, a new 1 goes
        // in front and the point moves along: 9.99 to one place goes from "99" to "100" with
        // `point` 2, that is 10,0. With no digit kept, 0.6 becomes 1 in the same way.
        qsizetype k = keep - 1;
        for (; up && k >= 0 && s[k] == QLatin1Char('9'); --k)
            s[k] = QLatin1Char('0');
        if (up && k >= 0)
            s[k] = QChar(s[k].unicode() + 1);
        else if (up) {
            s.prepend(QLatin1Char('1'));
            ++point;
        }
    }
    d.whole = s.left(point);
    while (d.whole.startsWith(QLatin1Char('0')))
        d.whole.remove(0, 1);
    d.fraction = s.mid(point);
    return d;
}

// C++ division cuts toward zero, but exponents need the step below: -4 / 3 is -1, whereas this
// gives -2. So "##0E+0" shows 0.00012 as 120E-6, not as a fraction of a thousandth.
int floorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The section's digits of `value`: its placeholders before and after the
// point, and the digits, scaled to the exponent where the section has one.
struct ShownDigits {
    QList<Part> whole, fraction;
    Digits digits;
    int exponent = 0;
};

ShownDigits shownDigits(const Section& s, double value) {
    ShownDigits out;
    const Token* exponentToken = nullptr;
    bool afterPoint = false;
    for (const Token& t : s.tokens) {
        if (t.part == Part::Point)
            afterPoint = true;
        else if (t.part == Part::Exponent)
            exponentToken = &t;
        else if (isDigit(t.part) && !exponentToken)
            (afterPoint ? out.fraction : out.whole) << t.part;
    }
    // One decimal is asked for per placeholder, so each has its digit in `digits.fraction`;
    // fractionPlaces depends on that.
    const int decimals = int(out.fraction.size());
    out.digits = decimalDigits(value, decimals, s.shift);
    // Zero has no magnitude to scale by and keeps the exponent 0.
    if (exponentToken && value != 0.0) {
        const int places = std::max(1, int(out.whole.size()));
        // Several whole places with a "#" among them move the exponent in steps of their number:
        // for "##0.0E+0", 12345 has magnitude 4 and exponent 3, and shows 12,3E+3. Without a "#",
        // as in "00.0E+0", the exponent is set so that the whole places are filled.
        const bool engineering = places > 1 && out.whole.contains(Part::DigitHash);
        const int step = engineering ? places : 1;
        const QString e = QString::number(value, 'e', 14);
        const int magnitude = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt() + s.shift;
        out.exponent =
            engineering ? floorDiv(magnitude, places) * places : magnitude - (places - 1);
        out.digits = decimalDigits(value, decimals, s.shift - out.exponent);
        if (out.digits.whole.size() > places) { // 9,99 rounded up to 10,0
            out.exponent += step;
            // The digits are rounded afresh from the value, not from the rounded text: 9.99 in
            // "0.0E+0" is scaled to 0.999 and shows 1,0E+1. In "##0.0E+0" the step is three, and
            // 999.96 shows 1,0E+3.
            out.digits = decimalDigits(value, decimals, s.shift - out.exponent);
        }
    }
    return out;
}

// The places after the point: trailing zeros of # vanish, of ? turn blank.
QStringList fractionPlaces(const ShownDigits& shown) {
    const QList<Part>& fraction = shown.fraction;
    const QString& digits = shown.digits.fraction;
    QStringList places;
    for (qsizetype i = 0; i < fraction.size(); ++i)
        places << digits.mid(i, 1);
    // This goes from the right and ends at the first digit other than 0 or at a 0 placeholder:
    // "0.0##" shows 1.5 as "1,5". Dropped places stay in the list as empty entries, so showNumber
    // can still count one per placeholder.
    for (qsizetype i = fraction.size() - 1; i >= 0 && digits[i] == QLatin1Char('0'); --i) {
        if (fraction[i] == Part::Digit0)
            break;
        places[i] = fraction[i] == Part::DigitSpace ? QStringLiteral(" ") : QString();
    }
    return places;
}

// A minus is written for both "E-" and "E+", a plus only for "E+". The width is a minimum: "E+00"
// gives E+05, but also E+123.
QString exponentText(const Token& t, int exponent) {
    QString out = QStringLiteral("E");
    if (exponent < 0)
        out += QLatin1Char('-');
    else if (t.text == QLatin1String("+"))
        out += QLatin1Char('+');
    return out + QString::number(std::abs(exponent)).rightJustified(t.width, QLatin1Char('0'));
}

// Expects a value that is not negative, because show writes the sign. The tokens are walked in
// order, and every whole placeholder fetches its digit by its distance from the decimal point.
QString showNumber(const Section& s, double value) {
    if (s.fraction)
        return showFraction(s, value);
    const ShownDigits shown = shownDigits(s, value);
    const Digits& d = shown.digits;
    // This must come before fractionPlaces, which would index the fraction's digits, and those are
    // empty in this case.
    if (!d.shown)
        return germanNumber(value);
    const QStringList places = fractionPlaces(shown);
    QString out;
    // `fromRight` is the number of whole places still to come: in 1234567 the 1 has six after it
    // and the 4 has three, so a point follows each of them.
    const auto put = [&](QChar c, qsizetype fromRight) {
        out += c;
        if (s.grouping && c.isDigit() && fromRight > 0 && fromRight % 3 == 0)
            out += QLatin1Char('.');
    };
    const qsizetype wholePlaces = shown.whole.size(), length = d.whole.size();
    qsizetype wholeSeen = 0, fractionSeen = 0;
    bool afterPoint = false;
    for (const Token& t : s.tokens) {
        switch (t.part) {
        case Part::Digit0:
        case Part::DigitHash:
        case Part::DigitSpace:
            if (afterPoint) {
                if (fractionSeen < places.size())
                    out += places[fractionSeen++];
                break;
            }
            // This keeps literals among the last digits: "000-00" shows 1234567 as 12345-67.
            if (wholeSeen == 0) // digits beyond the placeholders go with the first
                for (qsizetype k = length - 1; k >= wholePlaces; --k)
                    put(d.whole[length - 1 - k], k);
            // Where the number has no digit left, 0 is filled in, "?" leaves a blank and "#"
            // nothing. Filled zeros are grouped too: "#,##0" shows 12 as 12, but "0,000" shows
            // 0.012.
            if (const qsizetype k = wholePlaces - 1 - wholeSeen++; k < length)
                put(d.whole[length - 1 - k], k);
            else if (t.part == Part::Digit0)
                put(QLatin1Char('0'), k);
            else if (t.part == Part::DigitSpace)
                out += QLatin1Char(' ');
            break;
        case Part::Point:
            afterPoint = true;
            out += QLatin1Char(',');
            break;
        case Part::Percent:
            out += QLatin1Char('%');
            break;
        case Part::Exponent:
            out += exponentText(t, shown.exponent);
            break;
        case Part::General:
        case Part::Text:
            out += germanNumber(value);
            break;
        default:
            out += t.text;
        }
    }
    return out;
}

const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
// The short German names need a table, because they are not always the start of the long ones:
// "Mrz" for "März".
const char* const kShortMonths[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                    "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
// The order starts with Sunday to match Day::weekday.
const char* const kDays[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                             "Donnerstag", "Freitag", "Samstag"};
const char* const kShortDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
// English has no tables of short names, as they are the first three letters of these.
const char* const kEnglishMonths[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
const char* const kEnglishDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};

// A plain struct rather than a QDate, because it also has to hold 00.01.1900 and 29.02.1900, which
// QDate takes for invalid.
struct Day {
    int year, month, day, weekday; // weekday 0 = Sunday
};

// Day `days` of the calendar. The 1900 calendar of spreadsheets counts from
// a day 0 (00.01.1900) and has a 29 February 1900; later days are one off.
Day calendarDay(qint64 days, bool from1904) {
    if (from1904) {
        // QDate numbers the days from Monday 1 to Sunday 7; the remainder turns Sunday into 0.
        const QDate d = QDate(1904, 1, 1).addDays(days);
        return {d.year(), d.month(), d.day(), d.dayOfWeek() % 7};
    }
    // The weekday comes from the day number, so the two days that no QDate can hold have one as
    // well. Day 1 gives 0, Sunday; day 61, the 1 March 1900, gives 4, Thursday, and from there on
    // it agrees with the real calendar.
    const int weekday = int((days + 6) % 7);
    if (days == 0)
        return {1900, 1, 0, weekday};
    if (days == 60)
        return {1900, 2, 29, weekday};
    // Day 59 is 28 February. Day 61 has to lose one for the invented leap day, or it would be 2
    // March instead of 1 March.
    const QDate d = QDate(1899, 12, 31).addDays(days < 60 ? days : days - 1);
    return {d.year(), d.month(), d.day(), weekday};
}

// The width is a minimum, so 125 elapsed hours keep all their digits in "[hh]".
QString padded(qint64 number, int width) {
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

// A moment of the calendar as a date code shows it.
struct Moment {
    Day day;
    qint64 seconds;      // since the calendar's day 0, for elapsed times
    qint64 units, scale; // the seconds' fraction: units % scale of scale
    int places;          // the fraction's digits
    int hour, minute, second;
    bool twelveHours;
    bool english; // month and day names
};

QString momentPart(const Token& t, const Moment& m) {
    const int w = t.width;
    switch (t.part) {
    case Part::Year:
        return w <= 2 ? padded(m.day.year % 100, 2) : padded(m.day.year, 4);
    case Part::Month: {
        const QString name = QString::fromUtf8(m.english ? kEnglishMonths[m.day.month - 1]
                                                         : kMonths[m.day.month - 1]);
        // Up to two letters give the number, three the short name, four the full name, and five or
        // more its first letter.
        return w <= 2 ? padded(m.day.month, w)
               : w == 3
                   ? (m.english ? name.left(3) : QString::fromUtf8(kShortMonths[m.day.month - 1]))
               : w == 4 ? name
                        : name.left(1);
    }
    case Part::Day: {
        const QString name =
            QString::fromUtf8(m.english ? kEnglishDays[m.day.weekday] : kDays[m.day.weekday]);
        return w <= 2   ? padded(m.day.day, w)
               : w == 3 ? (m.english ? name.left(3) : QString::fromUtf8(kShortDays[m.day.weekday]))
                        : name;
    }
    case Part::Hour:
        // On the twelve-hour clock 0 and 12 both give 12, and 13 gives (13 + 11) % 12 + 1 = 1.
        return padded(m.twelveHours ? (m.hour + 11) % 12 + 1 : m.hour, std::min(w, 2));
    case Part::Minute:
        return padded(m.minute, std::min(w, 2));
    case Part::Second:
        return padded(m.second, std::min(w, 2));
    case Part::SecondFraction:
        // Padding comes before cutting, since leading zeros count: 5 thousandths are "005", of
        // which a token of width 1 shows ",0".
        return QLatin1Char(',') + padded(m.units % m.scale, m.places).left(w);
    case Part::ElapsedHours:
        // Elapsed parts count from day 0 and are not reduced to a day or an hour: 1.5 shows as 36
        // in "[h]".
        return padded(m.seconds / 3600, w);
    case Part::ElapsedMinutes:
        return padded(m.seconds / 60, w);
    case Part::ElapsedSeconds:
        return padded(m.seconds, w);
    case Part::AmPm:
        // The width records how the code spelled it: 5 for AM/PM, 3 for A/P.
        return QLatin1String(m.hour < 12 ? (w == 5 ? "AM" : "A") : (w == 5 ? "PM" : "P"));
    default:
        return t.text;
    }
}

QString showDate(const Section& s, double serial, bool from1904) {
    // These are the first day numbers after 31.12.9999. The 1904 calendar starts 1462 days later,
    // so its limit is lower by as much.
    const double end = from1904 ? 2957004.0 : 2958466.0;
    if (!(serial >= 0.0 && serial < end))
        return germanNumber(serial);
    int places = 0;
    bool twelveHours = false;
    for (const Token& t : s.tokens) {
        // The finest fraction in the section decides the unit that the whole moment is rounded to.
        if (t.part == Part::SecondFraction)
            places = std::max(places, t.width);
        twelveHours = twelveHours || t.part == Part::AmPm;
    }
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // The moment is rounded once, and day, hour, minute and second are all divided out of that one
    // count, so a carry reaches every part. In "hh:mm:ss", 0.999999 is 86399.9 seconds and rounds
    // to 86400, which shows 00:00:00 of the next day, not a 60th second.
    const qint64 units = qRound64(serial * 86400.0 * double(scale));
    const qint64 seconds = units / scale;
    const Day day = calendarDay(seconds / 86400, from1904);
    // Rounding can carry the last moment of 9999 into the year 10000, which the check at the top
    // cannot notice.
    if (day.year > 9999)
        return germanNumber(serial);
    const Moment moment{day,
                        seconds,
                        units,
                        scale,
                        places,
                        int(seconds % 86400 / 3600),
                        int(seconds % 3600 / 60),
                        int(seconds % 60),
                        twelveHours,
                        s.englishNames};
    QString out;
    for (const Token& t : s.tokens)
        out += momentPart(t, moment);
    return out;
}

// Expects a section with a condition; sectionFor tests for an empty one first. That leaves "<>"
// for the last return.
bool holds(const Section& s, double value) {
    const QString& c = s.condition;
    if (c == QLatin1String("<"))
        return value < s.limit;
    if (c == QLatin1String("<="))
        return value <= s.limit;
    if (c == QLatin1String(">"))
        return value > s.limit;
    if (c == QLatin1String(">="))
        return value >= s.limit;
    if (c == QLatin1String("="))
        return value == s.limit;
    return value != s.limit;
}

} // namespace

NumberFormat::NumberFormat(const QString& code) {
    if (code.isEmpty() || code.size() > kLongestCode)
        return;
    QList<Section> sections;
    qsizetype i = 0;
    for (bool more = true; more;) {
        Section s;
        // The sections read so far are local, so giving up here leaves the object without any, and
        // a code that is half readable is not half applied.
        if (!readTokens(code, i, s, &more))
            return;
        // Only the tokens and the language are replaced; a condition stays. This has to happen
        // before settling, because the new tokens are raw too and their "," and "." still have to
        // become plain characters.
        if (s.system != System::None) { // the system's format, in its German form
            Section german;
            const QString system = s.system == System::LongDate
                                       ? QStringLiteral("dddd, d. mmmm yyyy")
                                       : QStringLiteral("hh:mm:ss");
            qsizetype at = 0;
            bool again = false;
            readTokens(system, at, german, &again);
            s.tokens = german.tokens;
            s.englishNames = false;
        }
        // One date part is enough to make the whole section a date.
        for (const Token& t : s.tokens)
            s.date = s.date || isDatePart(t.part);
        if (s.date)
            settleDate(s);
        else
            settleNumber(s);
        sections << s;
    }
    // The fourth section is for text; so is one with "@" among fewer.
    if (sections.size() > 3) {
        // This section need not contain "@": in "0;0;0;" it is empty, and texts show nothing.
        m_textSection = sections[3];
        sections.resize(3);
    } else {
        for (qsizetype k = 0; k < sections.size(); ++k) {
            const auto isText = [](const Token& t) { return t.part == Part::Text; };
            if (std::any_of(sections[k].tokens.cbegin(), sections[k].tokens.cend(), isText)) {
                m_textSection = sections.takeAt(k);
                break;
            }
        }
    }
    // Having no sections is how the object stands for the general format; show then writes the
    // plain number.
    const bool general = sections.size() == 1 && sections[0].tokens.size() == 1 &&
                         sections[0].tokens[0].part == Part::General;
    if (!general)
        m_sections = sections;
}

QString NumberFormat::showText(const QString& text) const {
    if (!m_textSection)
        return text;
    // Blanks of the section's own (an accounting format's "_-@_-") are no part
    // of the text; the text's own are.
    QString before, after;
    bool seen = false;
    for (const Token& t : m_textSection->tokens) {
        if (t.part == Part::Text)
            seen = true;
        else if (t.part == Part::Literal)
            (seen ? after : before) += t.text;
    }
    // Without an "@" the text itself does not appear, only what the section says.
    if (!seen)
        return (before + after).trimmed();
    while (before.startsWith(QLatin1Char(' ')))
        before.remove(0, 1);
    while (after.endsWith(QLatin1Char(' ')))
        after.chop(1);
    return before + text + after;
}

// Needs at least one section, which show checks before the call. `negativeSection` tells show to
// leave out the minus, because a section for negative numbers brings its own sign.
const NumberFormat::Section* NumberFormat::sectionFor(double value, bool* negativeSection) const {
    *negativeSection = false;
    const qsizetype n = m_sections.size();
    bool conditions = false;
    for (const Section& s : m_sections)
        conditions = conditions || !s.condition.isEmpty();
    if (!conditions) {
        if (value < 0.0 && n >= 2) {
            *negativeSection = true;
            return &m_sections[1];
        }
        // Zero has a section of its own only when there are three; otherwise it goes with the
        // positive numbers.
        return value == 0.0 && n == 3 ? &m_sections[2] : &m_sections[0];
    }
    // The first section whose condition holds; the first without one takes the rest.
    for (qsizetype i = 0; i < n; ++i) {
        if (m_sections[i].condition.isEmpty() || holds(m_sections[i], value)) {
            *negativeSection = i == 1 && value < 0.0;
            return &m_sections[i];
        }
    }
    // Every section has a condition and none holds; show then falls back to the plain number.
    return nullptr;
}

QString NumberFormat::show(double value, bool from1904) const {
    bool negativeSection = false;
    const Section* s = m_sections.isEmpty() || !std::isfinite(value)
                           ? nullptr
                           : sectionFor(value, &negativeSection);
    if (!s)
        return germanNumber(value);
    // A date section receives the value with its sign, so that showDate can recognise a negative
    // one and show it as a plain number.
    if (s->date)
        return showDate(*s, value, from1904).trimmed();
    // The minus goes before the whole section, including a currency symbol that it starts with.
    const bool minus = value < 0.0 && !negativeSection;
    const QString shown = showNumber(*s, std::abs(value));
    return ((minus ? QStringLiteral("-") : QString()) + shown).trimmed();
}

NumberFormat NumberFormat::builtIn(int id) {
    // The codes of German settings; 27–36 and 50–58 are the dates and times of
    // East Asian ones, shown here in German notation.
    static const QHash<int, QString> codes{
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {5, QStringLiteral("#,##0 \"€\";-#,##0 \"€\"")},
        {6, QStringLiteral("#,##0 \"€\";[Red]-#,##0 \"€\"")},
        {7, QStringLiteral("#,##0.00 \"€\";-#,##0.00 \"€\"")},
        {8, QStringLiteral("#,##0.00 \"€\";[Red]-#,##0.00 \"€\"")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/??")},
        {14, QStringLiteral("DD.MM.YYYY")},
        {15, QStringLiteral("DD. MMM YY")},
        {16, QStringLiteral("DD. MMM")},
        {17, QStringLiteral("MMM YY")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("hh:mm")},
        {21, QStringLiteral("hh:mm:ss")},
        {22, QStringLiteral("DD.MM.YYYY hh:mm")},
        {37, QStringLiteral("#,##0 ;-#,##0 ")},
        {38, QStringLiteral("#,##0 ;[Red]-#,##0 ")},
        {39, QStringLiteral("#,##0.00 ;-#,##0.00 ")},
        {40, QStringLiteral("#,##0.00 ;[Red]-#,##0.00 ")},
        {41, QStringLiteral("_-* #,##0 _€_-;-* #,##0 _€_-;_-* \"-\" _€_-;_-@_-")},
        {42, QStringLiteral("_-* #,##0 \"€\"_-;-* #,##0 \"€\"_-;_-* \"-\" \"€\"_-;_-@_-")},
        {43, QStringLiteral("_-* #,##0.00 _€_-;-* #,##0.00 _€_-;_-* \"-\"?? _€_-;_-@_-")},
        {44, QStringLiteral("_-* #,##0.00 \"€\"_-;-* #,##0.00 \"€\"_-;_-* \"-\"?? \"€\"_-;_-@_-")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {48, QStringLiteral("##0.0E+0")},
    };
    if ((id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return NumberFormat(QStringLiteral("DD.MM.YYYY"));
    if (id == 32 || id == 33)
        return NumberFormat(QStringLiteral("hh:mm:ss"));
    // An id that is not in the table gives an empty code, and so a format that shows numbers
    // plainly.
    return NumberFormat(codes.value(id));
}

// The file's codes are searched first, so a file can redefine a built-in id.
NumberFormat numberFormat(int id, const QHash<int, QString>& fileCodes) {
    const auto code = fileCodes.constFind(id);
    return code != fileCodes.cend() ? NumberFormat(*code) : NumberFormat::builtIn(id);
}
