#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The confirmation dialog: one line of text, two buttons whose texts each
// caller sets. Result 1 is the first button; anything else the second or a
// dialog closed by its title bar.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    enum Picture { Question, Information };

    explicit TForm3(QWidget* parent = nullptr);

    int ask(const QString& button1, const QString& button2, int left, const QString& text,
            Picture picture);

    QLabel* Label1;
    QLabel* Image1;
    QLabel* Image2;
    QPushButton* Button1;
    QPushButton* Button2;
};
