#pragma once

#include <QHash>
#include <QString>

// A sheet of a workbook (.xls or .xlsx, told apart by their content),
// each cell as the text a user sees typed into it in German notation: whole
// numbers without decimals, fractions with a decimal comma, a formula as its
// text where the file keeps it, an empty cell empty.
class SheetText {
public:
    // col 0 is column A, row 1 the first row.
    QString cell(int col, int row) const { return m_cells.value(key(col, row)); }
    void set(int col, int row, const QString& text) { m_cells.insert(key(col, row), text); }

private:
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }
    QHash<quint64, QString> m_cells;
};

// The workbook's active sheet (.xlsx: the sheet it was saved with in front;
// .xls: the first sheet, which is all FreeXL tells). Throws AppError when the
// file cannot be read.
SheetText readActiveSheet(const QString& path);

// A number as Excel shows it typed under German settings.
QString germanNumber(double value);
