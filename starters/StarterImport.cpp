/*
 * Copies a four-column block of a sheet into the starter list, row by row, until a row has no
 * entry in its fourth column, and puts the outcome into a sentence. Each cell address goes through
 * sheetColumn(), so the loop needs no bound of its own: past the last sheet row it throws.
 */
#include "StarterImport.h"

#include "platform/AppError.h"

namespace {

// The sheet column of a column letter plus an offset, as the letter would be
// typed; only single letters address a column.
// The last row a worksheet has (Excel 2007 and later).
constexpr int kLastSheetRow = 1'048'576;

// From 'W' an offset of 3 still gives 'Z', column 25; from 'X' it leaves the alphabet and throws.
int sheetColumn(QChar start, int offset, int row) {
    if (row > kLastSheetRow)
        throw AppError(QStringLiteral("Die Zeile %1 gibt es nicht: ein Tabellenblatt endet mit "
                                      "Zeile %2")
                           .arg(row)
                           .arg(kLastSheetRow));
    const char16_t code = char16_t(start.unicode() + offset);
    if (code >= u'A' && code <= u'Z' && row >= 1)
        return code - u'A';
    if (code >= u'a' && code <= u'z' && row >= 1)
        return code - u'a';
    throw AppError(QStringLiteral("Die Zelle „%1%2“ gibt es nicht: die Startspalte muss ein "
                                  "Buchstabe von A bis W sein und die Startzeile mindestens 1")
                       .arg(QChar(code))
                       .arg(row));
}

} // namespace

ImportEnd importStarters(const SheetText& sheet, QChar startColumn, int startRow,
                         StringTable& list) {
    int row = startRow;
    for (int k = 1;; ++k) {
        bool anything = false, club = false;
        for (int c = 0; c < 4; ++c) {
            const int col = sheetColumn(startColumn, c, row);
            list.setCell(c, k, sheet.cell(col, row));
            anything = anything || sheet.holdsEntry(col, row);
            // Overwritten for each column, so after the loop it tells of the fourth alone.
            club = sheet.holdsEntry(col, row);
        }
        ++row;
        list.appendRow();
        if (!club) {
            list.removeRow(list.rows() - 1);
            // Started at row 5 with clubs in rows 5 and 6 only, k is 3 and row is 8 here: 2
            // participants, ended by row 7.
            return {k - 1, row - 1, !anything};
        }
    }
}

QString importSummary(const ImportEnd& end) {
    return QStringLiteral("%1 Teilnehmer gelesen; Zeile %2 %3")
        .arg(end.participants)
        .arg(end.lastRow)
        .arg(end.emptyRow ? QStringLiteral("ist leer") : QStringLiteral("hat keinen Verein"));
}

SheetWindow importWindow(QChar startColumn, int startRow) {
    try {
        const int first = sheetColumn(startColumn, 0, startRow);
        return {first, first + 3, startRow};
    } catch (const AppError&) {
        return {};
    }
}
