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
// A4 less 2 cm margins, in twentieths of a point.
inline constexpr int kWordTextWidth = 9638;
// The table's column widths in twentieths of a point, by their longest text:
// every time fits on one line; long names and clubs give way first.
QList<int> wordColumnWidths(const QList<QStringList>& grid);
QByteArray wordDocumentXml(const QString& title, const QList<QStringList>& grid);
void writeWordDocument(const QString& path, const QString& title, const QList<QStringList>& grid,
                       const QDateTime& now);
