/*
 * Replaces each control character, line separator and paragraph separator by one blank, so the
 * length stays the same: a carriage return plus line feed becomes two blanks.
 */
#include "OneLine.h"

#include <algorithm>

namespace {

bool breaksTheLine(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

} // namespace

QString oneLine(const QString& text) {
    if (std::none_of(text.cbegin(), text.cend(), breaksTheLine))
        return text; // the usual case: no copy
    QString out = text;
    for (QChar& c : out)
        if (breaksTheLine(c))
            c = QLatin1Char(' ');
    return out;
}
