#pragma once

#include <Qt>

// What a grid's model tells it of a cell beyond its text.
namespace GridRole {
// True: typing into the cell does not replace it; it opens by double-click, Enter or F2 only.
constexpr int KeepFromTyping = Qt::UserRole + 1;
} // namespace GridRole
