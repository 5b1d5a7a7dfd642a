#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <limits>

// A sheet of a workbook, each cell as the text a user sees typed into it in
// German notation: numbers, dates and times as their number format shows them
// (see NumberFormat), a formula as its text where the file keeps it, an empty
// cell empty.
// The part of a sheet a reader keeps, col 0 being column A and row 1 the
// first row: the cells an import reads. Cells outside it are passed over, so
// a large sheet costs no memory for what nobody reads.
struct SheetWindow {
    int firstCol = 0, lastCol = std::numeric_limits<int>::max();
    int firstRow = 1;
    bool holds(int col, int row) const {
        return col >= firstCol && col <= lastCol && row >= firstRow;
    }
};

class SheetText {
public:
    explicit SheetText(SheetWindow window = {})
        : m_window(window) {}
    // col 0 is column A, row 1 the first row.
    QString cell(int col, int row) const { return m_cells.value(key(col, row)); }
    bool wants(int col, int row) const { return m_window.holds(col, row); }
    void set(int col, int row, const QString& text) {
        if (wants(col, row))
            m_cells.insert(key(col, row), text);
    }
    // Whether the cell holds an entry, a constant or a formula: a formula
    // whose result is an empty text holds one too.
    bool holdsEntry(int col, int row) const {
        return !cell(col, row).isEmpty() || m_formulaCells.contains(key(col, row));
    }
    void setHoldsFormula(int col, int row) {
        if (wants(col, row))
            m_formulaCells.insert(key(col, row));
    }
    // What the user is told about the reading: which sheet was read where the
    // one in front has no cells (a chart); empty when there is nothing to say.
    const QString& note() const { return m_note; }
    void setNote(const QString& note) { m_note = note; }

private:
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }
    SheetWindow m_window;
    QHash<quint64, QString> m_cells;
    QSet<quint64> m_formulaCells;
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
