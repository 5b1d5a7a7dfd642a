/*
 * Converts text to and from single bytes. Both directions share the table kHigh: encode searches
 * it for a character, fromWindows1252 indexes it by the byte.
 */
#include "CodePage.h"

#include <QList>

namespace {

// 0x80..0x9F; the five unassigned bytes map to the C1 control of the same
// number, as Windows maps them.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// U+20AC is entry 0 and becomes 0x80; U+2013 is entry 22 and becomes 0x96.
char encode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray toWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Whole code points, so that a character stored as a surrogate pair gives one '?', not two.
    for (const char32_t c : text.toUcs4())
        out.append(encode(c));
    return out;
}

bool holdsWindows1252(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (c != U'?' && encode(c) == '?')
            return false;
    return true;
}

QString fromWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char b : bytes) {
        // Where char is signed, bytes from 0x80 up would compare as negative.
        const auto u = static_cast<unsigned char>(b);
        *d++ = (u >= 0x80 && u < 0xA0) ? QChar(kHigh[u - 0x80]) : QChar(u);
    }
    return out;
}
