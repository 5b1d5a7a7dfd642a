#include "NoteBar.h"

#include "Layout.h"

#include <QPainter>
#include <QStyleOption>
#include <QTextLayout>

namespace {

constexpr int kMargin = 6; // from either edge, as the status bar places its message
constexpr int kPadding = 3;

} // namespace

QStringList noteLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

NoteBar::NoteBar(const QString& restingText, QWidget* parent)
    : QStatusBar(parent) {
    setSizeGripEnabled(false);
    showMessage(restingText);
    // A message shown for a while gives the place back to the resting line.
    connect(this, &QStatusBar::messageChanged, this, [this, restingText](const QString& m) {
        if (m.isEmpty())
            showMessage(restingText);
    });
}

int NoteBar::heightForWidth(int width) const {
    const qsizetype lines = noteLines(currentMessage(), font(), width - 2 * kMargin).size();
    if (lines < 2)
        return kStatusBarHeight;
    return std::max(kStatusBarHeight, int(lines) * fontMetrics().lineSpacing() + 2 * kPadding);
}

// The panel as the style draws it, and the note on as many lines as it takes.
void NoteBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &p, this);
    p.setPen(palette().windowText().color());
    const QStringList lines = noteLines(currentMessage(), font(), width() - 2 * kMargin);
    const int lineHeight = fontMetrics().lineSpacing();
    // One line sits in the middle of the bar, as the status bar's own message does.
    int y = lines.size() > 1 ? kPadding : (height() - lineHeight) / 2;
    for (const QString& line : lines) {
        p.drawText(QRect(kMargin, y, width() - 2 * kMargin, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, line);
        y += lineHeight;
    }
}
