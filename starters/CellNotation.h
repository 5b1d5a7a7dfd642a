#pragma once

#include <QString>

// A number as Excel shows it typed under German settings.
QString germanNumber(double value);

// TRUE and FALSE as Excel shows them under German settings.
QString booleanText(bool value);

// What a cell's number format shows: a date, a time of day, both, or a plain number.
enum class NumberKind { Plain, Date, Time, DateTime };

// The kind of a number format, by its id (the built-in ones) or its code.
NumberKind formatKind(int id, const QString& code);

// A serial date (days since 1900, or 1904) as Excel shows it under German settings.
QString germanSerial(double serial, NumberKind kind, bool from1904);

// The column letters of a 0-based column ("A", …, "Z", "AA", …).
QString columnName(int col);
