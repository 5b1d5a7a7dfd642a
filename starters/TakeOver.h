#pragma once

#include "platform/StringTable.h"

// The protocol's rows for a starter list: one per participant (its data
// rows, not the entry row), in list order, with every time, total and place
// empty. An empty list gives two empty rows.
QList<QStringList> takenOverRows(const StringTable& starters);

// The starter list's data rows: all rows but the header and the last, the entry row.
QList<QStringList> participants(const StringTable& starters);

// The rows the list shows: its participants, and the entry row where
// something stands in it.
QList<QStringList> listedRows(const StringTable& starters);
