#pragma once

#include <QString>

// A number as Excel shows it typed under German settings.
QString germanNumber(double value);

// TRUE and FALSE as Excel shows them under German settings.
QString booleanText(bool value);

// The column letters of a 0-based column ("A", …, "Z", "AA", …).
QString columnName(int col);
