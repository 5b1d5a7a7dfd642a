/*
 * Works out widths in whole pixels, without any state.
 */
#include "Layout.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

std::vector<int> columnWidths(int gridWidth, int cols) {
    // Rounded down, so some pixels can stay unused: 800 wide with 6 columns gives u = 100 and the
    // widths 48, 198, 146, 198, 98, 98.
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

std::vector<int> shareWidth(const std::vector<int>& wanted, int room) {
    if (std::accumulate(wanted.begin(), wanted.end(), 0) <= room)
        return wanted;
    std::vector<int> ascending = wanted;
    std::sort(ascending.begin(), ascending.end());
    // The narrowest keep their widths while an equal share of what is left
    // holds them; the rest get that share.
    int left = std::max(room, 0);
    int cap = 0;
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        // For 50, 200 and 300 in 350 the first share is 116, so 50 stays; the next is 300 / 2 =
        // 150, which 200 exceeds, giving 50, 150, 150.
        const int share = left / int(ascending.size() - i);
        if (ascending[i] > share) {
            cap = share;
            break;
        }
        left -= ascending[i];
    }
    std::vector<int> widths;
    for (int w : wanted)
        widths.push_back(std::min(w, cap));
    return widths;
}
