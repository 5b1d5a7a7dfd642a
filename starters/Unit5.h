#pragma once

#include <QDialog>

class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;
class TForm1;
class TForm3;

// The starter list: participants typed in, reordered, saved, opened or
// imported, and handed to the protocol with "OK". The list stays in memory
// from one showing to the next.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(TForm1* main, TForm3* confirm, QWidget* parent = nullptr);

    QPushButton* OpenBitBtn;
    QLineEdit* MaskEdit1;
    QLineEdit* MaskEdit2;
    QPushButton* BitBtn3;
    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label3;
    QLineEdit* MaskEdit3;
    QLabel* Label4;
    QLineEdit* Edit4;
    QPushButton* Button1;
    QPushButton* Button7;
    QPushButton* Button2;
    QPushButton* Button4;
    QPushButton* Button3;
    StringGrid* StringGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog2;

    void FormActivate();
    void FormResize();
    void Button1Click();
    void Button7Click();
    void Button2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button4Click();
    void OpenBitBtnClick();
    void Button3Click();
    void Button6Click();
    // Asks "  Daten gespeichert?" and saves unless the answer is "Ja".
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void writeHeader();
    int selectedRow() const;
    void askSave();

    TForm1* m_main;
    TForm3* m_confirm;
    bool AskSaveOnClose = true;
};
