#include "ArialWidths.h"

#include <QList>

namespace {

// Advance widths of ' ' to '~', as the font gives them.
constexpr short kAscii[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // ' ' to '/'
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // '0' to '?'
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // '@' to 'O'
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // 'P' to '_'
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // '`' to 'o'
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,      // 'p' to '~'
};
constexpr int kWideLetter = 778; // as 'O': a name is better too wide than broken

int charWidth(char32_t c) {
    if (c >= 0x20 && c <= 0x7E)
        return kAscii[c - 0x20];
    switch (c) {
    case 0xA0:
        return 278;
    case 0xDF: // ß
        return 611;
    case 0xC6:  // Æ
    case 0x152: // Œ
        return 1000;
    case 0xE6:  // æ
    case 0x153: // œ
        return 889;
    case 0x2013: // –
        return 556;
    case 0x2014: // —
        return 1000;
    }
    if (QChar::category(c) == QChar::Mark_NonSpacing) // a dot or accent set over its letter
        return 0;
    // An accented letter is as wide as its letter: "Ö" as "O".
    const QString parts = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    if (parts.size() > 1 && parts[0].unicode() >= 0x20 && parts[0].unicode() <= 0x7E)
        return kAscii[parts[0].unicode() - 0x20];
    return kWideLetter;
}

} // namespace

int arialWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += charWidth(c);
    return width;
}
