#pragma once

#include "protocol/RunState.h"

#include <optional>

class QWidget;
class Race;

// A car on the course and the start number it really has, as the operator chose them.
struct CarRenumber {
    CarOnCourse car;
    QString to;
};

// "Fahrzeug umnummerieren": one of the cars on the course (`chosen` first,
// where given) and a participant's number that no car out there has; none
// when cancelled or when no car is out.
std::optional<CarRenumber> chooseRenumber(const Race& race, const CarOnCourse* chosen,
                                          QWidget* parent);
