#include "TakeOver.h"

QList<QStringList> participants(const StringTable& starters) {
    return starters.dataRows(1, starters.rows() - 2);
}

void takeOverStarters(const StringTable& starters, StringTable& protocol) {
    QList<QStringList> rows = participants(starters);
    if (rows.isEmpty())
        rows = {QStringList(), QStringList()};
    protocol.setDataRows(rows);
}
