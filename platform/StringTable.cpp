/*
 * Keeps the header and the data rows in one vector and shows the data rows to Qt's views. Callers
 * count table rows, views count model rows, one less: table row 3 is model row 2. Texts pass
 * through oneLine on their way in, and each stored row has exactly m_cols entries, which lets
 * data() index without a check. An edit in a view runs through setData and setCell, which signals
 * the change back.
 */
#include "StringTable.h"

#include "AppError.h"
#include "OneLine.h"

#include <algorithm>

namespace {

QStringList oneLine(const QStringList& texts) {
    QStringList out;
    out.reserve(texts.size());
    for (const QString& t : texts)
        out << oneLine(t);
    return out;
}

} // namespace

StringTable::StringTable(int cols, int rows, QObject* parent)
    : QAbstractTableModel(parent)
    , m_cols(cols) {
    // `rows` includes the header, so 1 means no data rows, and smaller values count as 1.
    m_cells.resize(size_t(std::max(rows, 1)));
    for (auto& r : m_cells)
        r = QStringList(cols, QString());
}

// Row 0 passes, as the header's cells can be read and written too.
void StringTable::checkCell(int col, int row) const {
    if (col < 0 || col >= m_cols || row < 0 || row >= rows())
        throw AppError(QStringLiteral("Zeile oder Spalte außerhalb des Protokolls"));
}

QString StringTable::cell(int col, int row) const {
    checkCell(col, row);
    return m_cells[size_t(row)][col];
}

void StringTable::setCell(int col, int row, const QString& text) {
    checkCell(col, row);
    m_cells[size_t(row)][col] = oneLine(text);
    // The header has no model index, so views learn of its change through the header signal.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
    } else {
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    }
}

void StringTable::setRow(int row, const QStringList& texts) {
    checkCell(0, row);
    QStringList cells = oneLine(texts.mid(0, m_cols));
    // With three columns, a single text gains two empty ones, and of five texts the last two were
    // cut above.
    while (cells.size() < m_cols)
        cells.append(QString());
    m_cells[size_t(row)] = cells;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    else
        emit dataChanged(index(row - 1, 0), index(row - 1, m_cols - 1));
}

void StringTable::setRows(int newRows) {
    newRows = std::max(newRows, 1);
    const int old = rows();
    if (newRows > old) {
        // Views must hear the model rows before the vector changes. Growing from 3 to 5 table rows
        // inserts model rows 2 to 3.
        beginInsertRows({}, old - 1, newRows - 2);
        m_cells.resize(size_t(newRows), QStringList(m_cols, QString()));
        endInsertRows();
    } else if (newRows < old) {
        // Shrinking from 5 to 3 table rows removes model rows 2 to 3.
        beginRemoveRows({}, newRows - 1, old - 2);
        m_cells.resize(size_t(newRows));
        endRemoveRows();
    }
}

int StringTable::appendRow() {
    setRows(rows() + 1);
    return rows() - 1;
}

void StringTable::removeRow(int row) {
    checkCell(0, row);
    if (row == 0)
        throw AppError(QStringLiteral("Die Kopfzeile kann nicht gelöscht werden"));
    beginRemoveRows({}, row - 1, row - 1);
    m_cells.erase(m_cells.begin() + row);
    endRemoveRows();
}

void StringTable::swapRows(int a, int b) {
    // Both rows are checked before anything moves, so a bad index leaves the table as it was.
    checkCell(0, a);
    checkCell(0, b);
    std::swap(m_cells[size_t(a)], m_cells[size_t(b)]);
    for (int r : {a, b})
        if (r > 0)
            emit dataChanged(index(r - 1, 0), index(r - 1, m_cols - 1));
}

void StringTable::setDataRows(const QList<QStringList>& rows) {
    beginResetModel();
    // Keeps the header row alone. The reset around the change makes views drop their current cell
    // and selection.
    m_cells.resize(1);
    m_cells.reserve(size_t(rows.size()) + 1);
    for (const QStringList& row : rows) {
        QStringList cells = oneLine(row.mid(0, m_cols));
        while (cells.size() < m_cols)
            cells.append(QString());
        m_cells.push_back(std::move(cells));
    }
    endResetModel();
}

QList<QStringList> StringTable::dataRows(int first, int last) const {
    QList<QStringList> rows;
    // Clamps instead of throwing: 0 to 99 in a table of 4 rows gives rows 1 to 3.
    for (int r = std::max(first, 1); r <= last && r < this->rows(); ++r)
        rows << m_cells[size_t(r)];
    return rows;
}

int StringTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows() - 1;
}

int StringTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

QVariant StringTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_cells[size_t(index.row() + 1)][index.column()];
}

bool StringTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString old = cell(index.column(), index.row() + 1);
    const QString text = oneLine(value.toString());
    // Compared after cleaning, so an edit that changes nothing counts as accepted but sends no
    // signal.
    if (text == old)
        return true;
    setCell(index.column(), index.row() + 1, text);
    return true;
}

Qt::ItemFlags StringTable::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant StringTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_cols)
        return {};
    return m_cells[0][section];
}
