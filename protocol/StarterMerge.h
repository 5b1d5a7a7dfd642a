#pragma once

#include "ProtocolRow.h"

// A starter list taken over into a protocol that may hold times already.
struct StarterMerge {
    // In the list's order: a participant already in the protocol keeps its
    // row (its times, marks, total and place) with name, class and club from
    // the list; a new one gets an empty row. Rows without start number (times
    // waiting for "Ersetzen") follow, then `leaving` if it is kept.
    QList<ProtocolRow> rows;
    // Participants with a time or mark whom the list no longer has.
    QList<ProtocolRow> leaving;
};

// Start numbers match with blanks around them ignored; a number twice on
// both sides matches in order.
StarterMerge mergeStarters(const QList<ProtocolRow>& protocol, const QList<ProtocolRow>& starters);

// The rows once the operator has chosen: `leaving` kept after the others, or dropped.
QList<ProtocolRow> mergedRows(const StarterMerge& merge, bool keepLeaving);
