#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The protocol as a word-processor document (.docx): a page header of
// "Zeitenprotokoll", the web address, and DATE and TIME fields showing `now`,
// in Courier New 11 pt underlined; the title twice at 18 pt; then a table of
// every grid cell, the header row included.
QByteArray wordHeaderXml(const QDateTime& now);
// A4 landscape less 2 cm margins, in twentieths of a point: the protocol's nine
// columns side by side, as printed.
inline constexpr int kWordTextWidth = 14570;
// The table's column widths in twentieths of a point, together the text's
// width: each column as wide as its longest text in Arial 10 pt where the
// page has room; where it has not, the widest columns (names, clubs) give way
// alike and the narrow ones (times, places) keep theirs, so a time never breaks.
QList<int> wordColumnWidths(const QList<QStringList>& grid);
QByteArray wordDocumentXml(const QString& title, const QList<QStringList>& grid);
void writeWordDocument(const QString& path, const QString& title, const QList<QStringList>& grid,
                       const QDateTime& now);
