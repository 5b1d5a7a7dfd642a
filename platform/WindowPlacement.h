#pragma once

#include <QMargins>
#include <QRect>
#include <optional>

class QScreen;
class QWidget;

// Placing a window on a screen. A place is the window's inside, as
// QWidget::setGeometry() takes it; `frame` is what the desktop adds round it
// (title bar, borders), and `area` the screen's free part (without task bars).

// The place for a window that would like `wanted` on `area`: no larger than
// the area holds with its frame, and inside it, in the middle.
QRect fitOnScreen(const QRect& area, const QSize& wanted, const QMargins& frame);

// A place beside the window frame `clear` on `area`, in the free strip (left,
// right, above or below it) that holds the window largest: as large as
// `wanted` at most, its proportions kept, never smaller than `least`; nothing
// where no strip holds `least`.
std::optional<QRect> besideFrame(const QRect& area, const QRect& clear, const QSize& wanted,
                                 const QSize& least, const QMargins& frame);

// A place of `size` in a corner of `area`: the one where it covers least of
// `clear`, the lower right one first, then lower left, upper right, upper left.
QRect leastCoveringCorner(const QRect& area, const QRect& clear, const QSize& size,
                          const QMargins& frame);

// What the desktop puts round `window`, a window on the screen.
QMargins frameOf(const QWidget& window);
