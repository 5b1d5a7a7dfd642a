#pragma once

#include "protocol/RunState.h"

#include <optional>

class QWidget;

// A finish and the car it belongs to (on the course, or finished too), as the operator chose them.
struct FinishMove {
    FinishedCar finish;
    CarOnCourse to;
};

// "Ziel verschieben": one of the latest finishes, and a car on the course or
// another that finished; none when cancelled or there is nothing to move.
std::optional<FinishMove> chooseFinishMove(const RunState& run, QWidget* parent);
