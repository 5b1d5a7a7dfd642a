/*
 * Declares a dialog whose widgets hold the edits between loading and OK, and which reaches the
 * stored values and the barrier modes through one pointer to the main window.
 */
#pragma once

#include <QDialog>

class QColorDialog;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TForm1;

// The settings dialog: display colours, the barriers' port and modes. Every
// showing loads the stored values; only "OK" writes them.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(TForm1* main, QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    QLabel* Label7;
    // Each item carries its port's system location as data.
    QComboBox* ComboBox1;
    QLabel* Label8;
    QLabel* Label9;
    QComboBox* ComboBox2;
    QLabel* Label10;
    QComboBox* ComboBox3;
    QGroupBox* GroupBox1;
    QLabel* Label4;
    QFrame* Shape3;
    QLabel* Label1;
    QFrame* Shape1;
    QLabel* Label2;
    QFrame* Shape2;
    QPushButton* Button1;
    QPushButton* Button2;
    QColorDialog* ColorDialog1;

    void FormActivate();
    void Shape1MouseDown();
    void Shape2MouseDown();
    void Shape3MouseDown();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillPortBox(int com);
    void pickColour(QFrame* shape);

    // Not owned, and used without a null check, so it must be valid whenever the dialog is shown.
    TForm1* m_main;
};
