#include "PageText.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <mutex>

namespace {

const QString kSymbols = QStringLiteral("Talfix Symbole");
constexpr char32_t kReplacement = 0xFFFD;

// Registered at the first page, not at the start: most runs print nothing.
// Without it an emoji is replaced, not lost.
void installSymbols() {
    static std::once_flag once;
    std::call_once(once, [] {
        QFile file(QStringLiteral(":/font/TalfixSymbole.ttf"));
        if (file.open(QIODevice::ReadOnly))
            QFontDatabase::addApplicationFontFromData(file.readAll());
    });
}

// Format characters that shape or order a text (joiners, the marks of
// direction) draw nothing by themselves and stay; the others go.
bool dropped(char32_t c) {
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
        return true; // variation selectors: text or emoji style, which paper cannot tell
    if (QChar::category(c) != QChar::Other_Format)
        return false;
    const bool shaping = c == 0x200C || c == 0x200D || c == 0x061C;
    const bool direction = (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
                           (c >= 0x2066 && c <= 0x2069);
    return !shaping && !direction;
}

bool drawsNothing(char32_t c) {
    return QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control ||
           QChar::category(c) == QChar::Other_Format;
}

// Whether every glyph the fonts give `c` has an outline: a colour font's
// picture has none, nor has the empty glyph of a font that lacks `c`.
bool drawnInOutlines(char32_t c, const QFont& font) {
    QString text = QString::fromUcs4(&c, 1);
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
        category == QChar::Mark_Enclosing)
        text.prepend(QLatin1Char('o')); // a mark is shaped onto a letter
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun& run : runs)
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0 || run.rawFont().pathForGlyph(glyph).isEmpty())
                return false;
    return true;
}

// Each character outside the page's font is looked at once per font.
bool drawable(char32_t c, const QFont& font) {
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString key = font.key() + QLatin1Char('|') + QString::number(c);
    {
        QMutexLocker lock(&mutex);
        if (auto it = known.constFind(key); it != known.cend())
            return *it;
    }
    const bool drawn = drawnInOutlines(c, font);
    QMutexLocker lock(&mutex);
    known.insert(key, drawn);
    return drawn;
}

} // namespace

QFont withPageSymbols(QFont font) {
    installSymbols();
    // The family the system gives for the name first: in a list of families
    // an alias ("Arial" for Liberation Sans) would lose to the symbol font.
    font.setFamilies({QFontInfo(font).family(), kSymbols});
    return font;
}

QString pageText(const QString& text, const QFont& font) {
    return pageText(text, font, QRawFont::fromFont(font));
}

QString pageText(const QString& text, const QFont& font, const QRawFont& raw) {
    // Latin text the font holds needs no look at all.
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() >= 0x0300 || c.unicode() == 0x00AD || !raw.supportsCharacter(c)) {
            plain = false;
            break;
        }
    if (plain)
        return text;
    QList<char32_t> shown;
    for (char32_t c : text.toUcs4()) {
        if (dropped(c))
            continue;
        shown << (raw.supportsCharacter(uint(c)) || drawsNothing(c) || drawable(c, font)
                      ? c
                      : kReplacement);
    }
    return QString::fromUcs4(shown.constData(), shown.size());
}
