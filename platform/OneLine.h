#pragma once

#include <QString>

// A text as a cell holds it: line breaks, tabs and other control characters
// become blanks as they enter, so that every file keeps one line per row.
QString oneLine(const QString& text);
