/*
 * Joins a starter list to a protocol by trimmed start number. The first loop builds one row per
 * starter, the second sorts the unmatched rows that hold a result; `taken` links the two, so no
 * protocol row is used twice.
 */
#include "StarterMerge.h"

namespace {

bool holdsResult(const ProtocolRow& row) {
    return !row.preRun.isEmpty() || !row.run1.isEmpty() || !row.run2.isEmpty();
}

} // namespace

StarterMerge mergeStarters(const QList<ProtocolRow>& protocol, const QList<ProtocolRow>& starters) {
    StarterMerge merge;
    QList<bool> taken(protocol.size(), false);
    for (const ProtocolRow& starter : starters) {
        ProtocolRow row = starter;
        const QString number = starter.startNumber.trimmed();
        // A starter without a number must not search, or it would match a row whose times still
        // wait for a number.
        for (qsizetype i = 0; i < protocol.size() && !number.isEmpty(); ++i) {
            if (taken[i] || protocol[i].startNumber.trimmed() != number)
                continue;
            taken[i] = true;
            row = protocol[i];
            row.startNumber = starter.startNumber;
            row.name = starter.name;
            row.raceClass = starter.raceClass;
            row.club = starter.club;
            break;
        }
        merge.rows << row;
    }
    for (qsizetype i = 0; i < protocol.size(); ++i) {
        // Unmatched rows without any time or mark are dropped here.
        if (taken[i] || !holdsResult(protocol[i]))
            continue;
        if (protocol[i].isUnassigned())
            merge.rows << protocol[i];
        else
            merge.leaving << protocol[i];
    }
    return merge;
}

QList<ProtocolRow> mergedRows(const StarterMerge& merge, bool keepLeaving) {
    return keepLeaving ? merge.rows + merge.leaving : merge.rows;
}
