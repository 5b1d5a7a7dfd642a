#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>

class QPaintDevice;
class QPainter;

// A text's glyphs with their places from its top-left corner, and its width.
struct FittedText {
    QList<QGlyphRun> runs;
    qreal width = 0;
};

// The texts of one column of a long page as they fit into it, laid out once
// each: times, classes and clubs repeat down a protocol, and laying out a
// text (its glyphs from the font) takes most of the time of a long list.
// What does not fit into `room` ends in "…"; emoji and what no font can draw
// are shown as pageText() shows them.
class FittedTexts {
public:
    FittedTexts(const QFont& font, QPaintDevice* device, qreal room);

    const FittedText& operator()(const QString& text);
    // The line's height: from the top of the tallest glyph to the lowest.
    qreal height() const { return m_raw.ascent() + m_raw.descent(); }

private:
    FittedText layOut(const QString& text) const;
    FittedText layOutLatin(const QString& text) const;

    QFont m_font;
    QRawFont m_raw;
    QPaintDevice* m_device;
    qreal m_room;
    QHash<QString, FittedText> m_fitted;
};

// Glyphs gathered from many texts, by font, drawn as one run per font: a
// text at a time would cost as much again for every cell.
class PageGlyphs {
public:
    void add(const QList<QGlyphRun>& runs, QPointF at);
    void draw(QPainter& p) const;

private:
    struct Font {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> places;
    };
    QList<Font> m_fonts;
};
