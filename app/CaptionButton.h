#pragma once

#include <QColor>
#include <QPushButton>

// A run button: its words in white on a coloured face with a thin dark
// border; dark while pressed, grey when it cannot be used. Painted here
// rather than by a style sheet, which would cost the start-up a style of its own.
class CaptionButton : public QPushButton {
public:
    CaptionButton(const QColor& face, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_face;
};
