#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The button pictures, drawn rather than shipped: a symbol on a coloured tile.
QIcon tileIcon(const QString& symbol, const QColor& colour);
// The barrier locks: a green plus (free) and a red bar (locked).
QIcon freeIcon();
QIcon lockedIcon();
// Opening, saving and the starter list: a folder, a disk and a list, drawn
// here too, since the style's own pictures cost a theme search and an image
// reader at start-up.
QIcon openIcon();
QIcon saveIcon();
QIcon listIcon();
// The program's own icon: a stopwatch.
QIcon stopwatchIcon();
