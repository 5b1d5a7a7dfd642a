#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>

class QPrinter;
class StringTable;

// The paper in tenths of a millimetre, each side cut to whole millimetres.
QSize pageTenthsOfMm(const QPrinter& printer);
// Table rows per page: those whose text ends above the lower rule at H - 200.
int rowsPerPage(int pageHeight);

// The pages to print, in order: `from` to `to` (every page when either is
// below 1), last page first if asked, each copy whole (`collate`) or each
// page `copies` times.
QList<int> pageSequence(int pages, int from, int to, bool lastPageFirst, int copies, bool collate);

// Prints every row of the grid under `title` with "Seite: p von P" on each
// page; column c starts at 100 + 2 x (the on-screen widths of the columns
// before it). Throws AppError, before anything is printed, for paper too
// small for a single row.
void printGrid(QPrinter& printer, const StringTable& grid, const QList<int>& columnWidths,
               const QString& title, QPageLayout::Orientation orientation);
