#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The protocol as a spreadsheet (.xlsx): the title in A1, the grid from row
// 4 on, every cell. The times of the runs and the total go in as durations
// shown as the protocol shows them ("00.51,13" where the decimal separator
// is a comma), whole numbers as numbers, everything else (marks too) as
// text, never as a formula. The numbers are written with a decimal point in
// every locale. Throws AppError.
void writeExcelWorkbook(const QString& path, const QString& title, const QList<QStringList>& grid);

// Whether a cell's text goes in as a number: a whole number as typed.
bool isWholeNumber(const QString& text);
// The columns' widths in the spreadsheet's units (a digit's width), by their
// longest text below the title.
QList<double> excelColumnWidths(const QList<QStringList>& grid);
