#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The information dialog: the product's picture, name and version, and a
// link to the maker's web site.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label4;
    QLabel* Label1;
    QPushButton* Button1;

    void Label1Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
