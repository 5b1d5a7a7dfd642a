#pragma once

#include <QLabel>
#include <QList>
#include <QWidget>

// A state's text that ends in "…" where the row gives it less room than it
// wants; the row then gives it its whole text as tooltip.
class StateLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    bool shortened() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The states beside the timing, each in a place of its own, in one row over
// the status bar's note: the barriers' port, the live address, publishing,
// a file being made. Shown in the order added, while each is visible; where
// they do not all fit, the longest are shortened.
class StateRow : public QWidget {
public:
    explicit StateRow(QWidget* parent);

    void add(QWidget* state);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange();

    QList<QWidget*> m_states;
};
