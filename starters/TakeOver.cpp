/*
 * Splits a list by position alone: row 0 is the header and the last row the entry row, so of five
 * rows, rows 1 to 3 are participants, and of two rows none.
 */
#include "TakeOver.h"

#include <algorithm>

QList<QStringList> participants(const StringTable& starters) {
    return starters.dataRows(1, starters.rows() - 2);
}

QList<QStringList> takenOverRows(const StringTable& starters) {
    const QList<QStringList> rows = participants(starters);
    return rows.isEmpty() ? QList<QStringList>{QStringList(), QStringList()} : rows;
}

QList<QStringList> listedRows(const StringTable& starters) {
    QList<QStringList> rows = participants(starters);
    const QStringList entry = starters.row(starters.rows() - 1);
    if (std::any_of(entry.cbegin(), entry.cend(), [](const QString& t) { return !t.isEmpty(); }))
        rows << entry;
    return rows;
}
