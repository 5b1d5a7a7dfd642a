/*
 * Edits rows that have no start number, changing the table only once one shared check has passed.
 */
#include "RowEditing.h"

#include "platform/StringTable.h"

namespace {

// More than two rows means the header in row 0 plus two data rows, so a deletion still leaves one.
bool isUnassignedRow(const StringTable& protocol, int row) {
    return protocol.rows() > 2 && row >= 1 && row < protocol.rows() &&
           protocol.cell(0, row).isEmpty();
}

} // namespace

bool replaceRowTime(StringTable& protocol, int row, int col, const QString& target) {
    if (!isUnassignedRow(protocol, row) || target.isEmpty())
        return false;
    const QString text = protocol.cell(col, row);
    for (int r = 1; r < protocol.rows(); ++r)
        if (protocol.cell(0, r) == target)
            protocol.setCell(col, r, text);
    return true;
}

bool deleteUnassignedRow(StringTable& protocol, int row) {
    if (!isUnassignedRow(protocol, row))
        return false;
    protocol.removeRow(row);
    return true;
}
