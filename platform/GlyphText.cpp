/*
 * Lays out the texts of a page and draws their glyphs in few calls. FittedTexts passes a text
 * through pageText(), lays it out, shortens it if it is too wide and keeps the result; PageGlyphs
 * then moves such runs to their places on the page and gathers them by font until draw().
 */
#include "GlyphText.h"

#include "PageText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

FittedTexts::FittedTexts(const QFont& font, QPaintDevice* device, qreal room)
    : m_font(withPageSymbols(font))
    , m_raw(QRawFont::fromFont(m_font))
    , m_device(device)
    , m_room(room) {}

// Keyed by the text as given, so a repeat skips pageText() too. The reference points into the
// hash: use it before the next call, which may insert and move the entries.
const FittedText& FittedTexts::operator()(const QString& text) {
    auto it = m_fitted.constFind(text);
    if (it == m_fitted.cend()) {
        const QString shown = pageText(text, m_font, m_raw);
        FittedText fitted = layOut(shown);
        if (fitted.width > m_room)
            fitted = layOut(
                QFontMetrics(m_font, m_device).elidedText(shown, Qt::ElideRight, int(m_room)));
        it = m_fitted.insert(text, fitted);
    }
    return *it;
}

FittedText FittedTexts::layOut(const QString& text) const {
    // No runs means the short way does not apply. An empty text still gives one run without
    // glyphs, so it ends here.
    if (FittedText latin = layOutLatin(text); !latin.runs.isEmpty())
        return latin;
    QTextLayout layout(text, m_font, m_device);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return {layout.glyphRuns(), line.isValid() ? line.naturalTextWidth() : 0};
}

// Latin text the font holds whole needs no shaping: its glyphs side by
// side, kerned, as the text layout would place them at a fraction of the cost.
FittedText FittedTexts::layOutLatin(const QString& text) const {
    // Combining marks start at 0x0300 and need shaping; one such character sends the whole text to
    // QTextLayout.
    for (QChar c : text)
        if (c.unicode() >= 0x0300 || !m_raw.supportsCharacter(c))
            return {};
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(text);
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> places;
    places.reserve(glyphs.size());
    QPointF at(0, m_raw.ascent());
    for (const QPointF& advance : advances) {
        // Only the stored place is rounded, not the running sum, so errors do not add up: advances
        // of 10.4 give 0, 10, 21, 31.
        places << QPointF(qRound(at.x()), qRound(at.y()));
        at.rx() += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    return {{run}, at.x()};
}

void PageGlyphs::add(const QList<QGlyphRun>& runs, QPointF at) {
    for (const QGlyphRun& run : runs) {
        auto same = std::find_if(m_fonts.begin(), m_fonts.end(),
                                 [&run](const Font& f) { return f.font == run.rawFont(); });
        if (same == m_fonts.end())
            same = m_fonts.insert(m_fonts.end(), Font{run.rawFont(), {}, {}});
        // Glyphs and places must grow in step, since each glyph is drawn at the place with its
        // index.
        same->glyphs += run.glyphIndexes();
        // On whole units of the page (a 600th of an inch for PDF): a PDF
        // writer spells each fraction out in nine digits, every glyph.
        const QPointF whole(qRound(at.x()), qRound(at.y()));
        for (QPointF place : run.positions())
            same->places << place + whole;
    }
}

// The places already count from the page's origin, hence the run's origin of (0, 0).
void PageGlyphs::draw(QPainter& p) const {
    for (const Font& f : m_fonts) {
        QGlyphRun run;
        run.setRawFont(f.font);
        run.setGlyphIndexes(f.glyphs);
        run.setPositions(f.places);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
}
