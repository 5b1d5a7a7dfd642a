#pragma once

#include <QStringList>

// The protocol as the main window shows it: the grid's rows, the header
// first; the start numbers offered for the finish; the title.
struct ProtocolState {
    QList<QStringList> rows;
    QStringList startNumbers;
    QString title;
    bool operator==(const ProtocolState&) const = default;
};
