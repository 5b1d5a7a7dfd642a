/*
 * Computes window places by rectangle arithmetic alone and moves no window. Places exclude the
 * frame, so the screen area is shrunk by the frame margins before a size is fitted into it, and
 * the frame is added back where overlap is measured. QRect's right() and bottom() are inclusive,
 * hence the +1 and -1 throughout.
 */
#include "WindowPlacement.h"

#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

// The window's frame round a place.
QRect framed(const QRect& place, const QMargins& frame) {
    return place.marginsAdded(frame);
}

// Widened to 64 bits before multiplying, so large rectangles cannot overflow int.
qint64 areaOf(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

QRect fitOnScreen(const QRect& area, const QSize& wanted, const QMargins& frame) {
    const QSize room = area.marginsRemoved(frame).size();
    // The lower bound comes last: where the frame leaves no room, the size is still 1 x 1.
    const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
    QRect place(QPoint(), size);
    place.moveCenter(area.marginsRemoved(frame).center());
    return place;
}

std::optional<QRect> besideFrame(const QRect& area, const QRect& clear, const QSize& wanted,
                                 const QSize& least, const QMargins& frame) {
    enum Side { Right, Left, Below, Above };
    // Each strip runs the full height or width of the area, so neighbouring strips share the
    // corners.
    const std::pair<Side, QRect> strips[] = {
        {Right, QRect(QPoint(clear.right() + 1, area.top()), area.bottomRight())},
        {Left, QRect(area.topLeft(), QPoint(clear.left() - 1, area.bottom()))},
        {Below, QRect(QPoint(area.left(), clear.bottom() + 1), area.bottomRight())},
        {Above, QRect(area.topLeft(), QPoint(area.right(), clear.top() - 1))},
    };
    std::optional<QRect> best;
    for (const auto& [side, strip] : strips) {
        const QRect room = strip.intersected(area).marginsRemoved(frame);
        if (room.width() < least.width() || room.height() < least.height())
            continue;
        // One factor for both sides, never enlarging: 800 x 600 wanted in a room of 400 x 500
        // gives 0.5, so 400 x 300. Raising that to `least` afterwards can change the proportions.
        const double scale = std::min(
            {1.0, double(room.width()) / wanted.width(), double(room.height()) / wanted.height()});
        const QSize size =
            (QSizeF(wanted) * scale).toSize().expandedTo(least).boundedTo(room.size());
        // On equal areas the earlier strip stays: right, left, below, above.
        if (best && areaOf(QRect(QPoint(), size)) <= areaOf(*best))
            continue;
        // Next to the window: level with its top beside it, centred on it above or below.
        QRect place(QPoint(), size);
        // `clear` includes its frame but the place does not, so adding the top margin lines up the
        // two frames. The size never exceeds the room, which keeps the clamp's bounds in order.
        const int level =
            std::clamp(clear.top() + frame.top(), room.top(), room.bottom() - size.height() + 1);
        const int centred = std::clamp(clear.center().x() - size.width() / 2, room.left(),
                                       room.right() - size.width() + 1);
        switch (side) {
        case Right:
            place.moveTopLeft({room.left(), level});
            break;
        case Left:
            place.moveTopLeft({room.right() - size.width() + 1, level});
            break;
        case Below:
            place.moveTopLeft({centred, room.top()});
            break;
        case Above:
            place.moveTopLeft({centred, room.bottom() - size.height() + 1});
            break;
        }
        best = place;
    }
    return best;
}

QRect leastCoveringCorner(const QRect& area, const QRect& clear, const QSize& size,
                          const QMargins& frame) {
    const QRect inner = area.marginsRemoved(frame);
    const QSize s = size.boundedTo(inner.size());
    const QPoint corners[] = {
        {inner.right() - s.width() + 1, inner.bottom() - s.height() + 1},
        {inner.left(), inner.bottom() - s.height() + 1},
        {inner.right() - s.width() + 1, inner.top()},
        inner.topLeft(),
    };
    QRect best;
    qint64 covered = 0;
    for (const QPoint& corner : corners) {
        const QRect place(corner, s);
        // Overlap counts the new window's frame too.
        const qint64 c = areaOf(framed(place, frame).intersected(clear));
        // A strict comparison lets the earlier corner win a tie.
        if (best.isNull() || c < covered) {
            best = place;
            covered = c;
        }
    }
    return best;
}

QMargins frameOf(const QWidget& window) {
    const QRect inside = window.geometry();
    const QRect outside = window.frameGeometry();
    return {inside.left() - outside.left(), inside.top() - outside.top(),
            outside.right() - inside.right(), outside.bottom() - inside.bottom()};
}
