#pragma once

#include <QAbstractTableModel>

class Race;

// The protocol as the grid shows it: the race's header as the grid's header,
// its data rows as the grid's rows. What the operator types changes nothing
// here: it is handed on as an edit, and the race, once it has applied it,
// tells the grid what changed.
class ProtocolTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ProtocolTableModel(const Race& race, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A cell typed into, in the grid's rows (the first data row is 1).
    void edited(int column, int row, const QString& oldText, const QString& text);

private:
    const Race& m_race;
};
