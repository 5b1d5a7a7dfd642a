#pragma once

#include "platform/StringTable.h"

// The protocol gets one row per participant of the starter list (its data
// rows, not the entry row), in list order, with every time, total and place
// empty. An empty list leaves the header and two empty rows.
void takeOverStarters(const StringTable& starters, StringTable& protocol);

// The starter list's data rows: all rows but the header and the last, the entry row.
QList<QStringList> participants(const StringTable& starters);
