#pragma once

#include <vector>

// The protocol grid's columns share its width in units of width / (cols + 2):
// half a unit for the start number, two for the name, one and a half for the
// class, two for the club, one for every other column.
std::vector<int> columnWidths(int gridWidth, int cols);

// Widths for things that want `wanted` side by side in `room`: each gets what
// it wants while all fit; else the widest are cut to one width, so that the
// short ones stay whole.
std::vector<int> shareWidth(const std::vector<int>& wanted, int room);

inline constexpr int kDisplayPanelWidth = 380;
inline constexpr int kGridTop = 311;
inline constexpr int kStatusBarHeight = 19; // one line of the note
inline constexpr int kStateRowHeight = 19;  // the port, the live address, publishing
