#pragma once

#include "platform/Progress.h"

#include <QList>
#include <QPageLayout>
#include <QString>

class QPrinter;

// The paper in tenths of a millimetre, each side cut to whole millimetres.
QSize pageTenthsOfMm(const QPrinter& printer);
// Table rows per page: those whose text ends above the lower rule at H - 200.
int rowsPerPage(int pageHeight);

// The pages to print, in order: `from` to `to` (every page when either is
// below 1), last page first if asked, each copy whole (`collate`) or each
// page `copies` times.
QList<int> pageSequence(int pages, int from, int to, bool lastPageFirst, int copies, bool collate);

// Where each column starts on a page `pageWidth` wide, the last entry being
// where the table ends: the on-screen widths scaled to the width between the
// 10 mm margins, keeping their proportions.
QList<int> printColumnLefts(const QList<int>& screenWidths, int pageWidth);

// Prints every row of the grid under `title` with "Seite: p von P" on each
// page, the columns as printColumnLefts() places them, every text cut to its
// column. Throws AppError, before anything is printed, for paper too
// small for a single row. `progress` counts the pages.
void printGrid(QPrinter& printer, const QList<QStringList>& grid, const QList<int>& columnWidths,
               const QString& title, QPageLayout::Orientation orientation,
               const Progress& progress = {});
