#pragma once

#include <QColor>

// Stored colours are Windows colour references: red in the lowest byte, then
// green, then blue.
inline QColor fromColorRef(int ref) {
    return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff);
}

inline int toColorRef(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}
