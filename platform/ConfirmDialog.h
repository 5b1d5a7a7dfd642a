#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The confirmation dialog: one line of text, two buttons whose texts each
// caller sets. Result 1 is the first button; anything else the second or a
// dialog closed by its title bar.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    enum Picture { Question, Information };

    ConfirmDialog(const QString& caption, QWidget* parent = nullptr);

    // `left` is where the text starts, so that each question sits as designed.
    int ask(const QString& firstButton, const QString& secondButton, int left, const QString& text,
            Picture picture, bool secondByDefault = false);
    // A question answered "Ja" (true) or "Nein"; Enter answers "Ja", or
    // "Nein" where saying yes by accident would cost something.
    bool yes(int left, const QString& question, bool noByDefault = false);

private:
    void centre();

    QLabel* m_text;
    QLabel* m_questionPicture;
    QLabel* m_informationPicture;
    QPushButton* m_firstButton;
    QPushButton* m_secondButton;
};
