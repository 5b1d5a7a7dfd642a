#pragma once

#include <QString>
#include <QStringList>

// The protocol as a spreadsheet (.xlsx): the title in A1, the grid from row
// 4 on, every cell. Whole numbers go in as numbers, everything else as text,
// never as a formula. Throws AppError.
void writeExcelWorkbook(const QString& path, const QString& title, const QList<QStringList>& grid);

// Whether a cell's text goes in as a number: a whole number as typed.
bool isWholeNumber(const QString& text);
