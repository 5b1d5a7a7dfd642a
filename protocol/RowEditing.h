#pragma once

#include <QString>

class StringTable;

// "Ersetzen": copies cell (col, row) of a row without start number into that
// column of every row of start number `target`. Does nothing, and returns
// false, unless the protocol has two data rows or more, the row exists and
// has no start number, and a target is given.
bool replaceRowTime(StringTable& protocol, int row, int col, const QString& target);

// "Satz löschen": deletes the row when it has no start number, with the same
// conditions; false when it does nothing.
bool deleteUnassignedRow(StringTable& protocol, int row);
