#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The cells of a string grid: row 0 is the fixed header row, rows 1 and up
// are the data rows. Qt's views see the data rows as their rows and row 0 as
// the horizontal header.
class StringTable : public QAbstractTableModel {
    Q_OBJECT
public:
    StringTable(int cols, int rows, QObject* parent = nullptr);

    int cols() const { return m_cols; }
    int rows() const { return int(m_cells.size()); }
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    QStringList row(int row) const { return m_cells.at(size_t(row)); }
    void setRow(int row, const QStringList& texts);

    // Grows with empty rows or drops rows from the end; never below the header row.
    void setRows(int rows);
    // Appends an empty row and returns its index.
    int appendRow();
    void removeRow(int row);
    void swapRows(int a, int b);
    // The data rows replaced in one change; short rows are padded, long ones cut.
    void setDataRows(const QList<QStringList>& rows);
    QList<QStringList> dataRows(int first, int last) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void checkCell(int col, int row) const;

    int m_cols;
    std::vector<QStringList> m_cells;
};
