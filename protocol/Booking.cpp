/*
 * Writes a time into each data row bearing the start number, duplicates included, or into an
 * appended row; row 0 is the header, so the search starts at 1.
 */
#include "Booking.h"

void bookFinish(StringTable& protocol, const QString& startNo, int column, const QString& time) {
    if (protocol.rows() == 1)
        protocol.appendRow();
    bool written = false;
    if (!startNo.isEmpty()) {
        for (int r = 1; r < protocol.rows(); ++r) {
            if (protocol.cell(0, r) == startNo) {
                protocol.setCell(column, r, time);
                written = true;
            }
        }
    }
    if (!written)
        protocol.setCell(column, protocol.appendRow(), time);
}
