#pragma once

#include <QLabel>

// One of the two time displays. The digits are drawn as large as the display
// allows with every segment inside it: the font's size comes from the real
// ink of "88.88,88" (all segments lit), not from its nominal height, and the
// ink is centred. Whatever part is repainted, it is drawn the same way.
class ClockDisplay : public QLabel {
    Q_OBJECT
public:
    explicit ClockDisplay(QWidget* parent = nullptr);

    // Free space kept round the digits, in pixels.
    static constexpr int kMargin = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitFont();

    QFont m_fitted;
    QRect m_ink; // of all segments at the fitted size, from the baseline origin
    bool m_fittedValid = false;
};
