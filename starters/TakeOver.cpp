#include "TakeOver.h"

QList<QStringList> participants(const StringTable& starters) {
    return starters.dataRows(1, starters.rows() - 2);
}

QList<QStringList> takenOverRows(const StringTable& starters) {
    const QList<QStringList> rows = participants(starters);
    return rows.isEmpty() ? QList<QStringList>{QStringList(), QStringList()} : rows;
}
