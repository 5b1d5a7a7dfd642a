/*
 * Paints a push button by hand, choosing the colours of border, face and words by whether it is
 * disabled, pressed or at rest.
 */
#include "CaptionButton.h"

#include "platform/InterfaceFont.h"

#include <QPainter>

CaptionButton::CaptionButton(const QColor& face, QWidget* parent)
    : QPushButton(parent)
    , m_face(face) {
    setFont(interfaceFont(15, true));
}

void CaptionButton::paintEvent(QPaintEvent*) {
    const bool usable = isEnabled();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(usable ? QColor(0x33, 0x33, 0x33) : QColor(0xaa, 0xaa, 0xaa));
    p.setBrush(!usable ? QColor(0xc8, 0xc8, 0xc8) : isDown() ? QColor(0x33, 0x33, 0x33) : m_face);
    // Drawn in by half a pixel, so the antialiased one-pixel border stays sharp and isn't cut at
    // the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(usable ? QColor(Qt::white) : QColor(0x8a, 0x8a, 0x8a));
    p.drawText(rect(), Qt::AlignCenter, text());
}
