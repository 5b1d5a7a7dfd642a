/*
 * Copies the text one character at a time and leaves out what XML 1.0 cannot hold.
 */
#include "XmlText.h"

namespace {

bool xmlAllows(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString xmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A complete pair encodes U+10000 or above, which is always allowed; a lone half matches
        // neither branch and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && xmlAllows(c.unicode())) {
            out += c;
        }
    }
    return out;
}
