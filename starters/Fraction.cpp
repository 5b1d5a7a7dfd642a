#include "Fraction.h"

#include <cmath>

namespace {

using Part = NumberFormat::Part;
using Token = NumberFormat::Token;

bool isDigit(Part p) {
    return p == Part::Digit0 || p == Part::DigitHash || p == Part::DigitSpace;
}

// What a placeholder without a digit shows: "0" for 0, a blank for ?, nothing for #.
QString unfilled(Part p) {
    return p == Part::Digit0       ? QStringLiteral("0")
           : p == Part::DigitSpace ? QStringLiteral(" ")
                                   : QString();
}

// `digits` right-aligned in the placeholders; "" stands for the number 0.
QString rightAligned(const QList<Part>& places, const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < places.size() - digits.size(); ++i)
        out += unfilled(places[i]);
    return out + digits;
}

// The same left-aligned, as a denominator stands.
QString leftAligned(const QList<Part>& places, const QString& digits) {
    QString out = digits;
    for (qsizetype i = digits.size(); i < places.size(); ++i)
        out += unfilled(places[i]);
    return out;
}

struct Ratio {
    double numerator, denominator;
};

// The fraction nearest to `x` (0 ≤ x) with a denominator up to `most`: the
// last convergent of its continued fraction within the bound, or the best
// semiconvergent beyond it.
Ratio nearest(double x, double most) {
    double p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(rest);
        const double q2 = a * q1 + q0;
        if (q2 > most) {
            const double k = std::floor((most - q0) / q1);
            const Ratio semi{p0 + k * p1, q0 + k * q1};
            const bool semiNearer =
                std::abs(x - semi.numerator / semi.denominator) < std::abs(x - p1 / q1);
            return semiNearer ? semi : Ratio{p1, q1};
        }
        const double p2 = a * p1 + p0;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        const double left = rest - a;
        if (left < 1e-10)
            break;
        rest = 1 / left;
    }
    return {p1, q1};
}

QString digitsOf(double number) {
    return number == 0 ? QString() : QString::number(number, 'f', 0);
}

} // namespace

QString showFraction(const NumberFormat::Section& s, double value) {
    const QList<Token>& t = s.tokens;
    qsizetype bar = 0;
    while (bar < t.size() && t[bar].part != Part::Slash)
        ++bar;
    // The numerator's placeholders right before the bar, the whole part's any before them.
    qsizetype numeratorFrom = bar;
    while (numeratorFrom > 0 && isDigit(t[numeratorFrom - 1].part))
        --numeratorFrom;
    QList<Part> whole, numerator, denominator;
    qsizetype wholeFrom = -1, wholeTo = -1;
    for (qsizetype k = 0; k < numeratorFrom; ++k) {
        if (isDigit(t[k].part)) {
            whole << t[k].part;
            wholeFrom = wholeFrom < 0 ? k : wholeFrom;
            wholeTo = k + 1;
        }
    }
    for (qsizetype k = numeratorFrom; k < bar; ++k)
        numerator << t[k].part;
    // The denominator: placeholders, or a number the code fixes ("?/8").
    qsizetype denominatorTo = bar + 1;
    QString fixed;
    for (; denominatorTo < t.size(); ++denominatorTo) {
        const Token& d = t[denominatorTo];
        if (d.part == Part::Digit0 && !fixed.isEmpty())
            fixed += QLatin1Char('0'); // the zeros of "/100"
        else if (isDigit(d.part) && fixed.isEmpty())
            denominator << d.part;
        else if (d.part == Part::Literal && denominator.isEmpty() && d.text.size() == 1 &&
                 d.text[0].isDigit())
            fixed += d.text;
        else
            break;
    }
    if (numerator.isEmpty())
        numerator << Part::DigitSpace;
    if (denominator.isEmpty() && fixed.isEmpty())
        denominator << Part::DigitSpace;

    const bool hasWhole = !whole.isEmpty();
    double wholePart = hasWhole ? std::floor(value) : 0;
    const double rest = value - wholePart;
    Ratio r;
    if (!fixed.isEmpty() && fixed.toDouble() > 0) {
        r = {std::round(rest * fixed.toDouble()), fixed.toDouble()};
    } else {
        r = nearest(rest, std::pow(10.0, double(denominator.size())) - 1);
    }
    if (hasWhole && r.numerator >= r.denominator) { // 0,99 rounded up to a whole
        wholePart += 1;
        r.numerator = 0;
    }
    const auto literals = [&t](qsizetype from, qsizetype to) {
        QString out;
        for (qsizetype k = from; k < to; ++k)
            if (t[k].part == Part::Literal)
                out += t[k].text;
        return out;
    };
    QString out = literals(0, hasWhole ? wholeFrom : numeratorFrom);
    if (hasWhole) {
        out += wholePart == 0 && r.numerator == 0 ? QStringLiteral("0")
                                                  : rightAligned(whole, digitsOf(wholePart));
        if (r.numerator == 0) // a whole number shows no fraction
            return out + literals(denominatorTo, t.size());
        out += literals(wholeTo, numeratorFrom);
    }
    out += rightAligned(numerator, QString::number(r.numerator, 'f', 0)) + QLatin1Char('/');
    out +=
        fixed.isEmpty() ? leftAligned(denominator, QString::number(r.denominator, 'f', 0)) : fixed;
    return out + literals(denominatorTo, t.size());
}
