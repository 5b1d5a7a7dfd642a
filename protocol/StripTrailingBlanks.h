#pragma once

#include <QString>

// The text without its trailing blanks; only the blank (0x20) counts, and
// leading blanks stay. Both file readers use it.
QString StripTrailingBlanks(const QString& text);
