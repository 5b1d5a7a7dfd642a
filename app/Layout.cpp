/*
 * Divides the width into units: 792 with 7 columns gives 88 and widths 42, 174, 128, 174, 86, 86,
 * 86.
 */
#include "Layout.h"

#include <cstddef>

std::vector<int> columnWidths(int gridWidth, int cols) {
    const int u = gridWidth / (cols + 2);
    std::vector<int> widths(std::size_t(cols), u - 2);
    if (cols < 4)
        return widths;
    widths[0] = u / 2 - 2;
    widths[1] = 2 * u - 2;
    widths[3] = 2 * u - 2;
    widths[2] = widths[0] + u - 2;
    return widths;
}
