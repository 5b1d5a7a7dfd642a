#pragma once

#include <QString>

#include <optional>

// What a cell holds, or a formula gives: nothing, a number (dates are their
// day numbers), a text, a truth value, or an error ("#DIV/0!", in the file's
// English spelling).
struct FormulaValue {
    enum class Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0.0; // a number; 1 or 0 for a truth value
    QString text;        // a text; an error's code

    static FormulaValue ofNumber(double n) { return {Kind::Number, n, {}}; }
    static FormulaValue ofText(const QString& t) { return {Kind::Text, 0.0, t}; }
    static FormulaValue ofBoolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0, {}}; }
    static FormulaValue ofError(const QString& code) { return {Kind::Error, 0.0, code}; }
};

// Thrown where a formula uses what cannot be worked out here: a function or
// form not known, a cell whose value is unknown, a circle of references.
struct FormulaUnknown {};

// The cells a formula refers to. `sheet` is empty for the formula's own
// sheet; col 0 is column A, row 1 the first row. May throw FormulaUnknown.
class FormulaCells {
public:
    virtual ~FormulaCells() = default;
    virtual FormulaValue value(const QString& sheet, int col, int row) = 0;
};

// A formula as the file keeps it ("A2+1", "ROUND(B2*0.5,0)", "Tabelle1!$D$2"),
// worked out as a spreadsheet would: references, + - * / ^ & %, comparisons,
// numbers, texts, truth values and the functions a starter list uses (SUM,
// ROUND, CONCATENATE, CONCAT, LEFT, RIGHT, MID, UPPER, LOWER, TRIM, IF, TEXT,
// YEAR, COUNT, MIN, MAX and a few more). None where it uses anything else.
std::optional<FormulaValue> evaluateFormula(const QString& formula, FormulaCells& cells,
                                            bool from1904);
