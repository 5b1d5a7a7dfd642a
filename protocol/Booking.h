#pragma once

#include "platform/StringTable.h"

// Books a finish time into the protocol: into column `column` of every data
// row whose start number is exactly `startNo`, or, when none is, into a new
// row without start number, so that no time is ever lost. A protocol of its
// header alone first gets an empty data row.
void bookFinish(StringTable& protocol, const QString& startNo, int column, const QString& time);
