#pragma once

#include "WorkbookReader.h"
#include "platform/StringTable.h"

// Reads the participant block whose top-left cell is column `startColumn`
// (a letter, either case) and row `startRow` into the starter list, which
// holds its header and entry row only: four cells per sheet row, downwards,
// ending after the first row whose fourth cell is empty. That last row read
// becomes the list's last row. Throws AppError for a cell that has no
// address (columns beyond W, rows below 1); the rows read before stay.
void importStarters(const SheetText& sheet, QChar startColumn, int startRow, StringTable& list);
// The cells that import reads: its four columns from the start row down; the
// whole sheet where the start is no cell (the import then says so).
SheetWindow importWindow(QChar startColumn, int startRow);
