#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class StringTable;

// The protocol text file: one fixed-width line per grid row, the header row
// first; fields of 5, 30, 7 and 25 characters, then 10 for every further
// column, each text over blanks, cut at its field's width. Windows-1252, CR LF.
QString protocolLine(const QStringList& cells);
QByteArray protocolTextBytes(const StringTable& grid);

// The fields of each line: columns 0 to 3 always, further columns only as
// far as the line reaches; trailing blanks removed.
QList<QStringList> parseProtocolText(const QByteArray& bytes);

// Writes through a temporary file; the old file stays if anything fails.
void saveProtocolText(const QString& fileName, const StringTable& grid);
// Replaces the grid's rows by the file's lines, the first line being the
// header. Cells a line has no field for keep their texts. A file with one
// line or none leaves the header and one empty data row.
void loadProtocolText(const QString& fileName, StringTable& grid);
