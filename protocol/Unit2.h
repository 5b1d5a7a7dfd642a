#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TForm1;

// The start-number dialog of "Ersetzen": a start number picked from the
// participants or typed. The choice is kept from one use to the next.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(TForm1* main, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* ComboBox1;
    QPushButton* Button1;

    const QString& targetStartNo() const { return FTargetStartNo; }

    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1* m_main;
    QString FTargetStartNo;
};
