#pragma once

#include <QHash>
#include <QString>

// A sheet of a workbook, each cell as the text a user sees typed into it in
// German notation: numbers, dates and times as their number format shows them
// (see NumberFormat), a formula as its text where the file keeps it, an empty
// cell empty.
class SheetText {
public:
    // col 0 is column A, row 1 the first row.
    QString cell(int col, int row) const { return m_cells.value(key(col, row)); }
    void set(int col, int row, const QString& text) { m_cells.insert(key(col, row), text); }
    // What the user is told about the reading: which sheet was read where the
    // one in front has no cells (a chart); empty when there is nothing to say.
    const QString& note() const { return m_note; }
    void setNote(const QString& note) { m_note = note; }

private:
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }
    QHash<quint64, QString> m_cells;
    QString m_note;
};

// The note when the sheet in front is none to read and another one is read.
inline QString otherSheetNote(const QString& front, const QString& read) {
    return QStringLiteral("Das vordere Blatt „%1“ ist kein Tabellenblatt; gelesen wurde das "
                          "Blatt „%2“")
        .arg(front, read);
}

// Why a workbook cannot be read, in German; the caller names the file.
struct BadWorkbook {
    QString why;
};
