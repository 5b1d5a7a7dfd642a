/*
 * Turns protocol rows into lines of fixed-width fields and back, and reads and writes them as a
 * file. A field's place follows from its column number alone, so writing, reading and the check
 * for losses must share the same widths. Cutting a long text happens silently on writing;
 * protocolTextLosses() is the call that tells of it beforehand. Reading ends by fitting each row
 * to the width of the given header.
 */
#include "ProtocolFile.h"

#include "platform/CodePage.h"
#include "platform/FileIo.h"
#include "platform/TextRows.h"
#include "protocol/StripTrailingBlanks.h"
#include "protocol/TextLoss.h"

namespace {

constexpr int kFixedWidths[4] = {5, 30, 7, 25};
constexpr int kRunWidth = 10;
// Has to stay the sum of kFixedWidths: writing places the run fields by padding alone, while
// reading jumps here.
constexpr int kRunsStart = 67; // 5 + 30 + 7 + 25

int fieldWidth(int col) {
    return col < 4 ? kFixedWidths[col] : kRunWidth;
}

// Ends a line at CR LF, a lone CR or a lone LF. An empty line between two breaks is kept; a break
// at the very end adds none.
QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << bytes.mid(start);
    return lines;
}

} // namespace

// Fields are cut and padded by characters as the code page writes them, one
// byte each: a character outside the Basic Multilingual Plane (two UTF-16
// units) is one character, so every later field keeps its place.
QString protocolLine(const QStringList& cells) {
    QString line;
    for (int c = 0; c < cells.size(); ++c) {
        const QList<uint> chars = cells[c].toUcs4();
        const qsizetype n = std::min<qsizetype>(chars.size(), fieldWidth(c));
        line += QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), n);
        line += QString(fieldWidth(c) - n, QLatin1Char(' '));
    }
    return line;
}

QByteArray protocolTextBytes(const QList<QStringList>& grid) {
    QByteArray bytes;
    // 119 bytes are a nine-column line: 67 for the fixed fields, 5 times 10 for the rest, 2 for CR
    // LF.
    bytes.reserve(qsizetype(int(grid.size())) * 119);
    for (int r = 0; r < int(grid.size()); ++r)
        bytes += toWindows1252(protocolLine(grid[r])) + "\r\n";
    return bytes;
}

QList<QStringList> parseProtocolText(const QByteArray& bytes) {
    QList<QStringList> rows;
    for (const QByteArray& raw : splitLines(bytes)) {
        const QString line = fromWindows1252(raw);
        QStringList fields;
        int at = 0;
        for (int c = 0; c < 4; ++c) {
            fields << StripTrailingBlanks(line.mid(at, kFixedWidths[c]));
            at += kFixedWidths[c];
        }
        // A line of 80 characters gives fields at 67 and 77, the second only 3 long, so six fields
        // in all.
        for (at = kRunsStart; at < line.size(); at += kRunWidth)
            fields << StripTrailingBlanks(line.mid(at, kRunWidth));
        rows << fields;
    }
    return rows;
}

QString protocolTextLosses(const QList<QStringList>& grid) {
    TextLoss loss;
    for (const QStringList& row : grid)
        for (int c = 0; c < row.size(); ++c)
            loss.check(row[c], fieldWidth(c));
    return loss.message(QStringLiteral("die Protokolldatei"));
}

void saveProtocolText(const QString& fileName, const QList<QStringList>& grid) {
    writeWholeFile(fileName, protocolTextBytes(grid));
}

QList<QStringList> readProtocolText(const QString& fileName, const QStringList& header) {
    // Each line becomes its row in place: no second table of every text.
    QList<QStringList> rows = parseProtocolText(readWholeFile(fileName, kMaxListFileBytes));
    while (rows.size() < 2) // the header and at least one row
        rows << QStringList();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList& row = rows[i];
        if (row.size() > header.size())
            row.resize(header.size());
        for (qsizetype c = row.size(); c < header.size(); ++c)
            row << (i == 0 ? header[c] : QString());
    }
    return rows;
}
