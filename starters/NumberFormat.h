#pragma once

#include <QHash>
#include <QList>
#include <QString>

// A cell's number format, read from its code as workbooks store it ("000",
// "#,##0.00 \"€\";[Red]-#,##0.00 \"€\"", "DD.MM.YYYY hh:mm"), showing a number
// as a spreadsheet under German settings shows it: decimal comma, "." between
// thousands, German month and day names. A code it cannot honour (fractions, a
// code longer than spreadsheets allow) shows the plain number, never a guess.
class NumberFormat {
public:
    // An empty code, or "General", shows the plain number.
    explicit NumberFormat(const QString& code = QString());

    // The built-in format of number `id` as German settings show it; General
    // for a number that has none.
    static NumberFormat builtIn(int id);

    // `value` as a cell of this format shows it; a date or time outside the
    // calendar (before its first day, after 31.12.9999) keeps its number.
    QString show(double value, bool from1904) const;

    enum class Part {
        Literal,
        Digit0,     // 0: a digit, or 0
        DigitHash,  // #: a digit, or nothing
        DigitSpace, // ?: a digit, or a blank
        Point,
        Comma,
        Percent,
        Exponent, // E+ or E-
        General,  // also @, a text section's text: a number there shows plain
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Second,
        SecondFraction,
        ElapsedHours,
        ElapsedMinutes,
        ElapsedSeconds,
        AmPm,
    };
    struct Token {
        Part part;
        QString text;  // a literal's text; "+" or "-" for an exponent
        int width = 1; // letters of a date part, digits of an exponent or fraction
    };
    struct Section {
        QList<Token> tokens;
        bool date = false, grouping = false;
        int shift = 0;     // powers of ten: each % adds two, each trailing comma takes three
        QString condition; // "<", "<=", "=", "<>", ">=", ">" or empty
        double limit = 0.0;
    };

private:
    const Section* sectionFor(double value, bool* negativeSection) const;

    QList<Section> m_sections; // empty: the plain number
};

// The format of number `id` in a workbook: the file's own code for it, else
// the built-in one.
NumberFormat numberFormat(int id, const QHash<int, QString>& fileCodes);
