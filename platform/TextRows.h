#pragma once

#include <QList>
#include <QStringList>

// A table as text rows, the header first, every row as wide as the header:
// what printouts and files are made of.
inline int columnCount(const QList<QStringList>& rows) {
    return rows.isEmpty() ? 0 : int(rows.first().size());
}
