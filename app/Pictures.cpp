/*
 * Paints the program's icons with QPainter on transparent pixmaps, so no image file has to be
 * read. Each function lays its shapes from back to front, later ones covering earlier ones, and
 * hands the pixmap back as a QIcon. Nothing is cached: a call paints anew. As QPixmap needs it,
 * the application object must exist before the first call.
 */
#include "Pictures.h"

#include "platform/InterfaceFont.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

constexpr int kSize = 32;

QPixmap canvas() {
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap starts with undefined pixels; without this fill they would show around the
    // shapes.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Leaves its pen, brush and antialiasing set on the painter, so a caller sets its own pen before
// drawing on top.
void tile(QPainter& p, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // The half pixels put the one-pixel outline exactly on whole pixels: from 2.5 to 29.5 it
    // covers pixels 2 and 29, leaving two free on either side.
    p.drawRoundedRect(QRectF(2.5, 2.5, kSize - 5, kSize - 5), 5, 5);
}

} // namespace

QIcon tileIcon(const QString& symbol, const QColor& colour) {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    tile(p, colour);
    // size() counts UTF-16 units, so one symbol outside the basic plane counts as two and gets the
    // smaller font.
    p.setFont(interfaceFont(symbol.size() > 1 ? 11 : 18, true));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, symbol);
    return QIcon(pixmap);
}

QIcon freeIcon() {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 160, 60));
    // Both bars are centred on 16 (13 + 3 and 5 + 11), so they cross in the middle of the canvas.
    p.drawRect(13, 5, 6, 22);
    p.drawRect(5, 13, 22, 6);
    return QIcon(pixmap);
}

QIcon lockedIcon() {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 20, 20));
    p.drawRect(5, 12, 22, 8);
    return QIcon(pixmap);
}

QIcon openIcon() {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor amber(226, 160, 60);
    p.setPen(QPen(amber.darker(150), 1));
    // The back with its tab, then the front, opened towards the eye.
    p.setBrush(amber.darker(115));
    p.drawPolygon(QPolygonF(
        {{3.5, 8.5}, {12.5, 8.5}, {15.5, 11.5}, {26.5, 11.5}, {26.5, 26.5}, {3.5, 26.5}}));
    p.setBrush(amber);
    p.drawPolygon(QPolygonF({{8.5, 15.5}, {29.5, 15.5}, {26.5, 26.5}, {3.5, 26.5}}));
    return QIcon(pixmap);
}

QIcon saveIcon() {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(52, 92, 160);
    p.setPen(QPen(blue.darker(150), 1));
    p.setBrush(blue);
    p.drawPolygon(QPolygonF({{4.5, 4.5}, {24.5, 4.5}, {27.5, 7.5}, {27.5, 27.5}, {4.5, 27.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250)); // the label
    p.drawRect(QRectF(8, 5, 16, 11));
    p.setBrush(QColor(60, 62, 68)); // the shutter
    p.drawRect(QRectF(10, 20, 12, 7));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(17, 21, 3, 5));
    return QIcon(pixmap);
}

QIcon listIcon() {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(252, 252, 252));
    p.drawRoundedRect(QRectF(5.5, 3.5, 21, 25), 2, 2);
    p.setPen(Qt::NoPen);
    // The rows start at 7.5, 11.5 and so on to 23.5; the last ends at 25.5, inside the sheet's
    // lower edge at 28.5.
    for (int line = 0; line < 5; ++line) {
        p.setBrush(QColor(40, 110, 200)); // the start number
        p.drawRect(QRectF(9, 7.5 + line * 4, 3, 2));
        p.setBrush(QColor(60, 60, 60)); // the name
        p.drawRect(QRectF(14, 7.5 + line * 4, 9, 2));
    }
    return QIcon(pixmap);
}

QIcon stopwatchIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 4));
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPointF(32, 36), 24, 24);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(28, 4, 8, 6);
    p.setPen(QPen(QColor(210, 20, 20), 4, Qt::SolidLine, Qt::RoundCap));
    // The hand starts at the dial's centre and is about 18 long, so with its round cap it stays
    // inside the ring, whose inner edge is at 22.
    p.drawLine(QPointF(32, 36), QPointF(44, 22));
    return QIcon(pixmap);
}
