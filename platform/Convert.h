#pragma once

#include <QString>

// A whole number in decimal with an optional sign, within 32 bits; anything
// else throws AppError "„text“ ist keine gültige ganze Zahl".
int strToInt(const QString& text);
