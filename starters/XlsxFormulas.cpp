/*
 * Works out the formula cells that the sheet read has listed and puts their results, formatted,
 * into its text. Evaluation is recursive: a listed cell is looked up, its formula handed to the
 * evaluator, and each reference the evaluator meets comes back through value() into the same
 * lookup. Sheets and finished results are cached in m_sheets, while m_working and m_current
 * describe the chain in progress and must be put back as each formula ends.
 */
#include "XlsxFormulas.h"

#include "CellNotation.h"
#include "GermanFormula.h"
#include "formats/ZipReader.h"

#include <algorithm>
#include <utility>

namespace {

// Formulas within formulas deeper than this are not followed.
constexpr qsizetype kMaxChain = 200;

quint64 key(int col, int row) {
    // Packs as xlsxAllCells does, row in the upper half, so B12 (col 1, row 12) is 12 * 2^32 + 1;
    // the two must agree or no cell is found. Going through quint32 keeps a negative column from
    // spilling into the row half.
    return (quint64(quint32(row)) << 32) | quint32(col);
}

FormulaValue keptValue(const XlsxCell& cell, const QHash<int, QString>& strings) {
    if (!cell.hasValue)
        return {};
    if (cell.type == QLatin1String("s"))
        return FormulaValue::ofText(strings.value(cell.value.toInt()));
    if (cell.type == QLatin1String("str") || cell.type == QLatin1String("inlineStr"))
        return FormulaValue::ofText(cell.value);
    if (cell.type == QLatin1String("b"))
        return FormulaValue::ofBoolean(cell.value == QLatin1String("1"));
    if (cell.type == QLatin1String("e"))
        return FormulaValue::ofError(cell.value);
    bool ok = false;
    const double n = cell.value.toDouble(&ok);
    return ok ? FormulaValue::ofNumber(n) : FormulaValue{};
}

} // namespace

XlsxFormulaCells::XlsxFormulaCells(const ZipReader& zip, Workbook workbook)
    : m_zip(zip)
    , m_book(std::move(workbook)) {}

XlsxFormulaCells::Sheet& XlsxFormulaCells::sheet(const QString& part) {
    const auto found = m_sheets.find(part);
    if (found != m_sheets.end())
        return *found;
    // A part the archive lacks stays an empty sheet and is cached as such, so its cells count as
    // empty.
    Sheet read;
    if (m_zip.contains(part)) {
        ZipMemberStream xml(m_zip, part);
        try {
            read.cells = xlsxAllCells(xml);
        } catch (const BadWorkbook&) {
            throw FormulaUnknown{}; // the sheet read says so itself, another one is not known
        }
    }
    QList<int> wanted;
    for (const XlsxCell& c : std::as_const(read.cells))
        if (c.type == QLatin1String("s") && !c.hasFormula)
            wanted << c.value.toInt();
    if (!wanted.isEmpty() && m_zip.contains(m_book.sharedStrings)) {
        // xlsxSharedStrings walks this list in step with the texts, so 5, 2, 5 must become 2, 5; a
        // repeated index would never match again and block those after it.
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        ZipMemberStream strings(m_zip, m_book.sharedStrings);
        read.strings = xlsxSharedStrings(strings, wanted);
    }
    return *m_sheets.insert(part, read);
}

std::optional<FormulaValue> XlsxFormulaCells::cellValue(const QString& part, int col, int row) {
    Sheet& s = sheet(part);
    const auto found = s.cells.constFind(key(col, row));
    if (found == s.cells.constEnd())
        return FormulaValue{};
    const XlsxCell cell = *found; // kept: reading other sheets may move this one's cells
    const bool work =
        cell.hasFormula && !cell.formula.isEmpty() && (m_book.recalculate || !cell.keepsResult());
    if (!work)
        return keptValue(cell, s.strings);
    // Failures are cached too: a stored nullopt means the formula was tried without result and is
    // not tried again.
    const auto done = s.results.constFind(key(col, row));
    if (done != s.results.constEnd())
        return *done;
    const QString here = part + QLatin1Char('!') + QString::number(key(col, row));
    if (m_working.contains(here) || m_working.size() >= kMaxChain)
        return std::nullopt; // a circle, or a chain too long to follow
    m_working.insert(here);
    // References without a sheet name resolve against m_current, so the outer formula needs its
    // own sheet back once this one is done.
    const QString previous = std::exchange(m_current, part);
    std::optional<FormulaValue> result = evaluateFormula(cell.formula, *this, m_book.from1904);
    m_current = previous;
    m_working.remove(here);
    // Reached with a kept result only when the workbook asks for recalculation. The sheet is
    // looked up afresh because evaluation may have added sheets to m_sheets, leaving `s` dangling.
    if (!result && cell.keepsResult())
        result = keptValue(cell, m_sheets[part].strings); // the file's own, where it keeps one
    m_sheets[part].results.insert(key(col, row), result);
    return result;
}

FormulaValue XlsxFormulaCells::value(const QString& sheetName, int col, int row) {
    QString part = m_current.isEmpty() ? m_book.ownSheet : m_current;
    if (!sheetName.isEmpty()) {
        part = m_book.sheetParts.value(sheetName.toUpper());
        if (part.isEmpty())
            throw FormulaUnknown{};
    }
    const std::optional<FormulaValue> v = cellValue(part, col, row);
    if (!v)
        throw FormulaUnknown{};
    return *v;
}

std::optional<QString> XlsxFormulaCells::shown(int col, int row,
                                               const QList<NumberFormat>& formats) {
    const std::optional<FormulaValue> v = cellValue(m_book.ownSheet, col, row);
    if (!v)
        return std::nullopt;
    // Fetched only after cellValue, which may insert sheets and so invalidate an earlier
    // reference.
    const Sheet& s = sheet(m_book.ownSheet);
    const NumberFormat format = formats.value(s.cells.value(key(col, row)).style);
    switch (v->kind) {
    case FormulaValue::Kind::Empty:
        return QString();
    case FormulaValue::Kind::Number:
        return format.show(v->number, m_book.from1904);
    case FormulaValue::Kind::Text:
        return format.showText(v->text);
    case FormulaValue::Kind::Boolean:
        return booleanText(v->number != 0.0);
    case FormulaValue::Kind::Error:
        return germanError(v->text);
    }
    return std::nullopt;
}

void evaluateXlsxFormulas(XlsxSheetCells& cells, const QList<NumberFormat>& formats,
                          XlsxFormulaCells& book) {
    // A cell without a result keeps the text xlsxSheet gave it; an empty result does overwrite
    // that text.
    for (const XlsxCellAt& at : std::as_const(cells.formulas))
        if (const std::optional<QString> text = book.shown(at.col, at.row, formats))
            cells.sheet.set(at.col, at.row, *text);
}
