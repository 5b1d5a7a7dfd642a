/*
 * Paints icons with QPainter on transparent pixmaps, afresh on each call. The button pictures
 * share a 32 by 32 canvas, while the stopwatch uses its own of 64 by 64.
 */
#include "Pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 32;

QPixmap canvas() {
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap has undefined content, which would show around the shapes without this.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void tile(QPainter& p, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // The half pixels put the one-pixel outline onto whole pixels: the tile runs from 2.5 to 29.5.
    p.drawRoundedRect(QRectF(2.5, 2.5, kSize - 5, kSize - 5), 5, 5);
}

} // namespace

QIcon tileIcon(const QString& symbol, const QColor& colour) {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    tile(p, colour);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // A symbol of two or more characters gets the smaller size so that it fits the tile.
    font.setPixelSize(symbol.size() > 1 ? 11 : 18);
    p.setFont(font);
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
    // Both bars are centred on 16: 13 + 6/2 and 5 + 22/2.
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
    // The hand is about 18 long (12 across, 14 up), so it ends inside the dial's radius of 24.
    p.drawLine(QPointF(32, 36), QPointF(44, 22));
    return QIcon(pixmap);
}
