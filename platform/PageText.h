#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

// Text on paper and in PDFs. A PDF holds the outline of every glyph it shows;
// the desktops' colour emoji fonts hold pictures only, so an emoji from a
// phone's keyboard would print as a gap.

// `font` with the program's own symbol font behind it, drawn in outlines,
// before the system's fonts are asked.
QFont withPageSymbols(QFont font);

// `text` as a page shows it: a format character that draws nothing (a soft
// hyphen, a zero-width space, a variation selector) left out, and a character
// that no font draws in outlines shown as "\uFFFD" rather than as a gap.
QString pageText(const QString& text, const QFont& font);
// The same with the font's own glyphs at hand, for many texts in one font.
QString pageText(const QString& text, const QFont& font, const QRawFont& raw);
