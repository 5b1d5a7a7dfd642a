#pragma once

#include "WorkbookReader.h"
#include "platform/StringTable.h"

// Reads the participant block whose top-left cell is column `startColumn`
// (a letter, either case) and row `startRow` into the starter list, which
// holds its header and entry row only: four cells per sheet row, downwards,
// ending after the first row whose fourth cell holds nothing (neither a
// constant nor a formula). That last row read becomes the list's last row.
// Throws AppError for a cell that has no address (columns beyond W, rows
// below 1); the rows read before stay.
struct ImportEnd {
    int participants; // the rows read before the last
    int lastRow;      // the sheet row that ended the import
    bool emptyRow;    // whether it is empty in all four columns
};
ImportEnd importStarters(const SheetText& sheet, QChar startColumn, int startRow,
                         StringTable& list);
// What the operator is told after an import: how many were read, and why it
// ended ("12 Teilnehmer gelesen; Zeile 14 hat keinen Verein").
QString importSummary(const ImportEnd& end);
// The cells that import reads: its four columns from the start row down; the
// whole sheet where the start is no cell (the import then says so).
SheetWindow importWindow(QChar startColumn, int startRow);
