#pragma once

#include <QStatusBar>
#include <QStringList>

// A text broken into lines no wider than `width`: between words where it can,
// inside a word only where one word is wider than a line. Nothing is left out.
QStringList noteLines(const QString& text, const QFont& font, int width);

// The status bar's note: the maker's line, or a message for a while. Every
// note is read whole: one too long for the window's width takes further
// lines, and the window makes room for them (heightForWidth).
class NoteBar : public QStatusBar {
    Q_OBJECT
public:
    NoteBar(const QString& restingText, QWidget* parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
