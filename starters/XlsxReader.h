#pragma once

#include "NumberFormat.h"
#include "SheetText.h"
#include "formats/ReadWatch.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>

// The active sheet of an Office Open XML workbook (.xlsx): the sheet it was
// saved with in front. Throws BadWorkbook, or AppError naming `name` when the
// archive itself is damaged or would unpack too large; ReadingStopped when
// `watch` stops it. `watch` is told how much of the sheet is read.
SheetText readXlsx(const QByteArray& file, const QString& name, SheetWindow window = {},
                   const ReadWatch& watch = {});

// The parts of a workbook, each read from its XML as it lies in the archive.

// The part a package's relations (its _rels/….rels) name with a type ending in
// `type` ("/officeDocument", "/styles"), its path resolved from `folder`,
// the folder of the part the relations belong to; empty where none is named.
QString xlsxRelatedPart(const QByteArray& relationsXml, const QString& folder, QLatin1String type);
// The texts that cells of type "s" point to (xl/sharedStrings.xml), those at
// the `wanted` indices only (ascending, each once): a large sheet costs memory
// only for the texts of the cells kept. Throws BadWorkbook for a text longer
// than a cell holds.
QHash<int, QString> xlsxSharedStrings(QIODevice& sharedStringsXml, const QList<int>& wanted);
// The number format of every cell style, the cell's "s" (xl/styles.xml).
QList<NumberFormat> xlsxStyleFormats(const QByteArray& stylesXml);
// The sheet to read: the one the workbook was saved with in front (its first
// view's activeTab); where that is a chart, the first worksheet, with a note
// that says so. From the workbook part (xl/workbook.xml) and its relations
// (xl/_rels/workbook.xml.rels), their targets resolved from `folder`, the
// workbook's own; throws BadWorkbook when no sheet has cells.
struct XlsxSheetChoice {
    QString path; // in the archive
    QString note;
};
XlsxSheetChoice xlsxSheetToRead(const QByteArray& workbookXml, const QByteArray& relationsXml,
                                const QString& folder = QStringLiteral("xl/"));
bool xlsxUses1904Dates(const QByteArray& workbookXml);

// A sheet's cells within `window` (xl/worksheets/sheetN.xml), read as its XML
// streams in; a cell showing a shared text is left for the caller, listed with
// its index. A formula shows its result as the file keeps it, or its text in
// German notation where the file keeps none. Throws BadWorkbook when the XML
// is damaged, holds a text longer than a cell holds or reaches beyond the
// sheet's last row or column.
struct XlsxSharedTextCell {
    int col, row, index, style;
};
// The formulas whose results the file does not keep (all of them where
// `recalculate`: the workbook asks to be worked out anew when opened) are
// listed for the caller to work out.
struct XlsxCellAt {
    int col, row;
};
struct XlsxSheetCells {
    SheetText sheet;
    QList<XlsxSharedTextCell> sharedTexts;
    QList<XlsxCellAt> formulas;
};
XlsxSheetCells xlsxSheet(QIODevice& sheetXml, const QList<NumberFormat>& formats, bool from1904,
                         SheetWindow window = {}, bool recalculate = false);

// Whether the workbook is to be worked out anew when opened (its calcPr's
// fullCalcOnLoad), so that the results it keeps may be stale.
bool xlsxRecalculatesOnLoad(const QByteArray& workbookXml);

// A cell as the file keeps it, for the formulas that refer to it.
struct XlsxCell {
    QString type, value, formula;
    int style = 0;
    bool hasValue = false, hasFormula = false;
    // Whether the file keeps a result: an empty value is none, but for a text.
    bool keepsResult() const;
};
// Every cell of a sheet by its key (row << 32 | col), a shared formula
// written out for each of its cells. Throws BadWorkbook when the XML is damaged.
QHash<quint64, XlsxCell> xlsxAllCells(QIODevice& sheetXml);
// The part of every worksheet by its name in capitals.
QHash<QString, QString> xlsxSheetParts(const QByteArray& workbookXml,
                                       const QByteArray& relationsXml, const QString& folder);
