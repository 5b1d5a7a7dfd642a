#pragma once

#include <QString>

// A whole number in decimal with an optional sign, within 32 bits; anything
// else throws AppError "'text' is not a valid integer value".
int strToInt(const QString& text);
