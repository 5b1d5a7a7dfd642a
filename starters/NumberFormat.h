#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A cell's number format, read from its code as workbooks store it ("000",
// "#,##0.00 \"€\";[Red]-#,##0.00 \"€\"", "DD.MM.YYYY hh:mm"), showing a number
// as a spreadsheet under German settings shows it: decimal comma, "." between
// thousands and date parts, German month and day names (English ones where the
// code asks for an English locale), the system's date and time in their German
// form. A code it cannot honour (one longer than spreadsheets allow) shows the
// plain number, never a guess.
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
    // A text cell's `text` as this format shows it: within its text section
    // ("Nr. "@), else as it is.
    QString showText(const QString& text) const;

    enum class Part {
        Literal,
        Digit0,     // 0: a digit, or 0
        DigitHash,  // #: a digit, or nothing
        DigitSpace, // ?: a digit, or a blank
        Point,
        Comma,
        Percent,
        Exponent, // E+ or E-
        General,
        Text,  // @: a text section's text
        Slash, // "/": the date separator in a date, the fraction bar in a number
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
    // The system's formats a code may name instead of its own parts.
    enum class System { None, LongDate, Time };
    struct Section {
        QList<Token> tokens;
        bool date = false, grouping = false, fraction = false;
        bool englishNames = false; // months and days as an English locale names them
        System system = System::None;
        int shift = 0;     // powers of ten: each % adds two, each trailing comma takes three
        QString condition; // "<", "<=", "=", "<>", ">=", ">" or empty
        double limit = 0.0;
    };

private:
    const Section* sectionFor(double value, bool* negativeSection) const;

    QList<Section> m_sections;            // empty: the plain number
    std::optional<Section> m_textSection; // none: a text shows as it is
};

// The format of number `id` in a workbook: the file's own code for it, else
// the built-in one.
NumberFormat numberFormat(int id, const QHash<int, QString>& fileCodes);
