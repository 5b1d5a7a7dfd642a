#pragma once

#include <vector>

// The protocol grid's columns share its width in units of width / (cols + 2):
// half a unit for the start number, two for the name, one and a half for the
// class, two for the club, one for every other column.
std::vector<int> columnWidths(int gridWidth, int cols);

inline constexpr int kDisplayPanelWidth = 380;
inline constexpr int kGridTop = 311;
inline constexpr int kStatusBarHeight = 19;
