#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The protocol text file: one fixed-width line per grid row, the header row
// first; fields of 5, 30, 7 and 25 characters, then 10 for every further
// column, each text over blanks, cut at its field's width. Windows-1252, CR LF.
QString protocolLine(const QStringList& cells);
QByteArray protocolTextBytes(const QList<QStringList>& grid);

// The fields of each line: columns 0 to 3 always, further columns only as
// far as the line reaches; trailing blanks removed.
QList<QStringList> parseProtocolText(const QByteArray& bytes);

// Which texts of `grid` the file cannot keep whole, in a sentence; nothing
// when it keeps them all.
QString protocolTextLosses(const QList<QStringList>& grid);

// Writes through a temporary file; the old file stays if anything fails.
void saveProtocolText(const QString& fileName, const QList<QStringList>& grid);
// The rows a protocol file gives, the header first: its first line over
// `header`, whose texts stay where the line has no field; a file with one
// line or none gives the header and one empty data row. Throws AppError when
// the file cannot be read; nothing is changed then.
QList<QStringList> readProtocolText(const QString& fileName, const QStringList& header);
