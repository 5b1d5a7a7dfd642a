#pragma once

#include "protocol/Ranking.h"
#include "protocol/RunState.h"

#include <QStringList>
#include <optional>

// The race as a journal begins with it: the grid's rows, the header first;
// the start numbers offered for the finish; the title; the run's state and
// whether the protocol has changes no file has; how its equal totals are placed.
struct ProtocolState {
    QList<QStringList> rows;
    QStringList startNumbers;
    QString title;
    std::optional<RunState> run; // none in a journal written before the run's state was kept
    bool unsaved = false;
    TieRule ties = TieRule::RowOrder;
    bool operator==(const ProtocolState&) const = default;
};
