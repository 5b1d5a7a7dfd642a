#include "StateRow.h"

#include "Layout.h"

#include <QEvent>

#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <utility>

namespace {

constexpr int kMargin = 6; // from the window's edges
constexpr int kGap = 13;   // between two states, a rule in the middle

} // namespace

QSize StateLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

bool StateLabel::shortened() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

// Whole, as a label draws it (the live address can be selected there); else
// shortened.
void StateLabel::paintEvent(QPaintEvent* event) {
    if (!shortened())
        return QLabel::paintEvent(event);
    QPainter p(this);
    const QRect room = contentsRect();
    style()->drawItemText(&p, room, int(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, room.width()),
                          foregroundRole());
}

StateRow::StateRow(QWidget* parent)
    : QWidget(parent) {}

void StateRow::add(QWidget* state) {
    state->setParent(this);
    state->installEventFilter(this);
    m_states << state;
    arrange();
}

// A state's text changed (its label asks the row for room), the row was
// resized or shown: the states are placed anew.
bool StateRow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
        arrange();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool StateRow::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        arrange();
    return false;
}

void StateRow::arrange() {
    QList<QWidget*> shown;
    std::vector<int> wanted;
    for (QWidget* state : std::as_const(m_states)) {
        if (state->isHidden())
            continue;
        shown << state;
        wanted.push_back(
            std::clamp(state->sizeHint().width(), state->minimumWidth(), state->maximumWidth()));
    }
    const int room = width() - 2 * kMargin - kGap * std::max(int(shown.size()) - 1, 0);
    const std::vector<int> widths = shareWidth(wanted, room);
    int x = kMargin;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QWidget* state = shown.at(i);
        const int h = std::min(height(), state->maximumHeight());
        state->setGeometry(x, (height() - h) / 2, widths[size_t(i)], h);
        x += widths[size_t(i)] + kGap;
        if (auto* label = dynamic_cast<StateLabel*>(state))
            label->setToolTip(label->shortened() ? label->text() : QString());
    }
    update();
}

// The status bar's panel, and a thin rule between two states.
void StateRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &p, this);
    p.setPen(palette().color(QPalette::Mid));
    bool first = true;
    for (const QWidget* state : m_states) {
        if (state->isHidden())
            continue;
        if (!first) {
            const int x = state->x() - (kGap + 1) / 2;
            p.drawLine(x, 3, x, height() - 4);
        }
        first = false;
    }
}
