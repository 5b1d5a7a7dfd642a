#pragma once

#include <QWidget>

// One of the two time displays. The digits are drawn as large as the display
// allows with every segment inside it: the font's size comes from the real
// ink of "88.88,88" (all segments lit), not from its nominal height, and the
// ink is centred. Whatever part is repainted, it is drawn the same way.
class ClockDisplay : public QWidget {
    Q_OBJECT
public:
    explicit ClockDisplay(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Repaints only from the first character that changed: the running
    // time changes in its last digits a hundred times a second, and a
    // smaller picture reaches the screen without the window waiting for it.
    void setText(const QString& text);

    // Free space kept round the digits, in pixels.
    static constexpr int kMargin = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitFont();
    // Where the text's baseline starts.
    QPoint origin() const;

    QString m_text;
    QFont m_fitted;
    QRect m_ink; // of all segments at the fitted size, from the baseline origin
    bool m_fittedValid = false;
};
