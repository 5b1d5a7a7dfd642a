#include "ClockDisplay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

const QString kAllSegments = QStringLiteral("88.88,88");

// Where `text` in `font` puts ink, relative to its baseline origin: drawn and
// looked at, since a font's stated glyph boxes need not match its outlines.
QRect inkRect(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const int pad = metrics.height();
    QImage image(metrics.horizontalAdvance(text) + 2 * pad, 3 * pad, QImage::Format_Grayscale8);
    image.fill(0);
    const QPoint origin(pad, 2 * pad);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(origin, text);
    painter.end();
    const int width = image.width(), height = image.height();
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (!row[x])
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(-origin);
}

} // namespace

ClockDisplay::ClockDisplay(QWidget* parent)
    : QWidget(parent) {}

void ClockDisplay::setText(const QString& text) {
    if (text == m_text)
        return;
    qsizetype same = 0;
    while (same < text.size() && same < m_text.size() && text[same] == m_text[same])
        ++same;
    const bool sameLength = text.size() == m_text.size();
    m_text = text;
    if (!m_fittedValid || same == 0 || !sameLength) {
        update();
        return;
    }
    // The characters after the first change may be narrower or wider, so all
    // of the rest is drawn again, with whatever ink a glyph puts left of its place.
    const QFontMetrics metrics(m_fitted);
    const int from = origin().x() + metrics.horizontalAdvance(text.left(same)) +
                     std::min(0, metrics.minLeftBearing()) - 1;
    update(QRect(from, 0, width() - from, height()));
}

void ClockDisplay::fitFont() {
    const QSize room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin).size();
    m_fitted = font();
    // Ink grows with the size almost in proportion: guess from one measurement,
    // then step down until it really fits.
    m_fitted.setPixelSize(100);
    const QRect reference = inkRect(m_fitted, kAllSegments);
    int size = 100;
    if (reference.isValid())
        size = int(100.0 * std::min(double(room.height()) / reference.height(),
                                    double(room.width()) / reference.width())) +
               1;
    for (; size > 4; --size) {
        m_fitted.setPixelSize(size);
        m_ink = inkRect(m_fitted, kAllSegments);
        if (m_ink.height() <= room.height() && m_ink.width() <= room.width())
            break;
    }
    m_fittedValid = true;
}

void ClockDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_fittedValid = false;
}

void ClockDisplay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_fittedValid = false;
}

void ClockDisplay::paintEvent(QPaintEvent*) {
    if (!m_fittedValid)
        fitFont();
    QPainter painter(this);
    painter.setFont(m_fitted);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(origin(), m_text);
}

// The ink of all segments centred: every text sits at the same place.
QPoint ClockDisplay::origin() const {
    return {(width() - m_ink.width()) / 2 - m_ink.left(),
            (height() - m_ink.height()) / 2 - m_ink.top()};
}
