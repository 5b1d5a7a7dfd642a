#pragma once

#include "platform/ModemLines.h"

#include <QList>

// The status words that one look at the lines passes through: from the word
// of the look before to the word read now, with the edges the driver counted
// on the barrier lines in between, so that a pulse that came and went between
// two looks is on and then off again. The finish line's edges come first: a
// finish and the next car's start seen in one look keep their likely order.
// `consumed` holds the counts taken in so far and is moved on. The counts are
// read before the status: a change the status shows before its count is
// taken at once, and not again when the count follows.
QList<quint32> wordsBetween(quint32 before, quint32 after, const ModemLines::Counts& counts,
                            ModemLines::Counts& consumed);
