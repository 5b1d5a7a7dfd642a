#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The button pictures, drawn rather than shipped: a symbol on a coloured tile.
QIcon tileIcon(const QString& symbol, const QColor& colour);
// The barrier locks: a green plus (free) and a red bar (locked).
QIcon freeIcon();
QIcon lockedIcon();
// The program's own icon: a stopwatch.
QIcon stopwatchIcon();
