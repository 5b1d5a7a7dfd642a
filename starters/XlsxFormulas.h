#pragma once

#include "FormulaEvaluator.h"
#include "NumberFormat.h"
#include "XlsxReader.h"

#include <QSet>

class ZipReader;

// The cells of an .xlsx workbook as its formulas see them, every sheet read
// when a formula first refers to it. A formula whose result the file does not
// keep (or every one, where the workbook is to be worked out on opening) is
// worked out; one that refers to itself, also through others, is not.
class XlsxFormulaCells : public FormulaCells {
public:
    struct Workbook {
        QHash<QString, QString> sheetParts; // by name in capitals
        QString ownSheet;                   // the sheet read
        QString sharedStrings;              // the part of the shared texts
        bool from1904 = false, recalculate = false;
    };
    XlsxFormulaCells(const ZipReader& zip, Workbook workbook);

    FormulaValue value(const QString& sheet, int col, int row) override;
    // A cell of the sheet read as its format shows it, its formula worked
    // out; none where that cannot be done.
    std::optional<QString> shown(int col, int row, const QList<NumberFormat>& formats);

private:
    struct Sheet {
        QHash<quint64, XlsxCell> cells;
        QHash<int, QString> strings;
        QHash<quint64, std::optional<FormulaValue>> results; // formulas worked out
    };
    Sheet& sheet(const QString& part);
    std::optional<FormulaValue> cellValue(const QString& part, int col, int row);

    const ZipReader& m_zip;
    Workbook m_book;
    QHash<QString, Sheet> m_sheets;
    QSet<QString> m_working; // the formulas being worked out, to find a circle
    QString m_current;       // the sheet of the formula being worked out
};

// The cells of `cells` listed as formulas to work out, each set to its result
// where it can be worked out.
void evaluateXlsxFormulas(XlsxSheetCells& cells, const QList<NumberFormat>& formats,
                          XlsxFormulaCells& book);
