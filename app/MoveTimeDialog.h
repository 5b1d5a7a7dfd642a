#pragma once

#include "protocol/ProtocolRow.h"

#include <optional>

class QWidget;
class Race;

// A time of the protocol and the run it belongs in, as the operator chose them.
struct TimeMove {
    int row;
    Run from, to;
};

// Whether cell (column, row) holds a time (or a mark) of a run that can be moved.
bool holdsRunTime(const Race& race, int row, int column);

// "Zeit in anderen Lauf verschieben": for the time in cell (column, row),
// one of the other two runs, each shown with what stands there; none when
// the cell holds no time or the dialog is cancelled.
std::optional<TimeMove> chooseTimeMove(const Race& race, int row, int column, QWidget* parent);
