#pragma once

#include "NumberFormat.h"
#include "SheetText.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The active sheet of an Office Open XML workbook (.xlsx): the sheet it was
// saved with in front. Throws BadWorkbook, or AppError naming `name` when the
// archive itself is damaged or would unpack too large.
SheetText readXlsx(const QByteArray& file, const QString& name, SheetWindow window = {});

// The parts of a workbook, each read from its XML as it lies in the archive.

// The texts that cells of type "s" point to (xl/sharedStrings.xml).
QStringList xlsxSharedStrings(const QByteArray& sharedStringsXml);
// The number format of every cell style, the cell's "s" (xl/styles.xml).
QList<NumberFormat> xlsxStyleFormats(const QByteArray& stylesXml);
// The sheet to read: the one the workbook was saved with in front (its first
// view's activeTab); where that is a chart, the first worksheet, with a note
// that says so. From xl/workbook.xml and its relations
// (xl/_rels/workbook.xml.rels); throws BadWorkbook when no sheet has cells.
struct XlsxSheetChoice {
    QString path; // in the archive
    QString note;
};
XlsxSheetChoice xlsxSheetToRead(const QByteArray& workbookXml, const QByteArray& relationsXml);
bool xlsxUses1904Dates(const QByteArray& workbookXml);
// A sheet's cells within `window` (xl/worksheets/sheetN.xml). Throws
// BadWorkbook when the XML is damaged.
SheetText xlsxSheet(const QByteArray& sheetXml, const QStringList& strings,
                    const QList<NumberFormat>& formats, bool from1904, SheetWindow window = {});
