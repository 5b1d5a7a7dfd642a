#pragma once

#include <QString>

// How wide `text` is set in Arial (or its metric twin Liberation Sans), in
// thousandths of the font's size: a 12 pt text is arialWidth * 12 / 1000 pt
// wide. A character Arial has no width for here counts as a wide letter.
int arialWidth(const QString& text);
