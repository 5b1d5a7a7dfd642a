/*
 * Shows a race to Qt's views without keeping a copy: reads go straight to the race, and the race's
 * signals are passed on as the model's own. An edit leaves as a signal and shows in the grid once
 * the race reports the changed cell. The race counts its header as row 0 while the model starts at
 * the first data row, so row numbers shift by one at each crossing. The race is held by reference
 * and must outlive the model.
 */
#include "ProtocolTableModel.h"

#include "Race.h"
#include "platform/GridRoles.h"
#include "platform/OneLine.h"

ProtocolTableModel::ProtocolTableModel(const Race& race, QObject* parent)
    : QAbstractTableModel(parent)
    , m_race(race) {
    connect(&race, &Race::headerChanged, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, Column::Count - 1); });
    connect(&race, &Race::cellsChanged, this, [this](int top, int bottom, int left, int right) {
        // A race without data rows reports rows 1 to 0, which is no range a view could use.
        if (bottom >= top && bottom >= 1)
            emit dataChanged(index(top - 1, left), index(bottom - 1, right),
                             {Qt::DisplayRole, Qt::EditRole});
    });
    // Qt wants the begin call before the rows change and the end call after it; the race's paired
    // signals are sent at just these moments. Race row 5 is model row 4.
    connect(&race, &Race::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first - 1, last - 1); });
    connect(&race, &Race::rowsInserted, this, [this] { endInsertRows(); });
    connect(&race, &Race::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row - 1, row - 1); });
    connect(&race, &Race::rowRemoved, this, [this] { endRemoveRows(); });
    connect(&race, &Race::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&race, &Race::rowsReset, this, [this] { endResetModel(); });
}

int ProtocolTableModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, hence 0 below a valid parent; the header is not counted.
    return parent.isValid() ? 0 : m_race.rowCount() - 1;
}

int ProtocolTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::Count;
}

QVariant ProtocolTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const QString text = m_race.rows()[index.row()].text(index.column());
    // True for a run cell that already holds a time or a mark, false for an empty one and for the
    // other columns.
    if (role == GridRole::KeepFromTyping)
        return isRunColumn(index.column()) && !text.isEmpty();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return text;
}

bool ProtocolTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString old = m_race.cell(index.column(), index.row() + 1);
    const QString text = oneLine(value.toString());
    // Compared after oneLine(), so leaving a cell as it was sends no edit and makes no undo step.
    if (text != old)
        emit edited(index.column(), index.row() + 1, old, text);
    return true;
}

Qt::ItemFlags ProtocolTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ProtocolTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Column::Count)
        return {};
    return m_race.header().value(section);
}
