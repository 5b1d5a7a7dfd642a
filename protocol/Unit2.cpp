/*
 * Asks for a start number in a small dialog and hands it to the main window. Showing the dialog
 * runs FormActivate, which refills the list from the main form's grid while keeping the text of
 * the last use. OK stores the text and accepts, after which the main form reads it through
 * targetStartNo().
 */
#include "Unit2.h"

#include "platform/ErrorBox.h"
#include "platform/StringGrid.h"
#include "timing/Unit1.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TForm2::TForm2(TForm1* main, QWidget* parent) : QDialog(parent), m_main(main) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Gleitwerk-Software"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(250, 100);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    Label1 = new QLabel(QStringLiteral("Ziel Start-Nr.:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arial);
    Label1->adjustSize();
    Label1->move(24, 22);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Text typed by hand can be used as the target but is not added to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(136, 18, 89, 24);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(88, 60, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] { FormActivate(); });
}

// The participants' start numbers, in grid order; the text of the last use stays.
void TForm2::FormActivate() {
    // Taken before clear(), which empties the edit field of an editable combo box too.
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    const StringTable& protocol = m_main->StringGrid1->table();
    // The header row is not a participant, and the smaller bound keeps the loop inside the grid: 8
    // participants but only 6 rows give 5 entries.
    const int n = std::min(m_main->participantCount(), protocol.rows() - 1);
    for (int r = 1; r <= n; ++r)
        ComboBox1->addItem(protocol.cell(0, r));
    ComboBox1->setEditText(text);
    ComboBox1->setFocus();
}

void TForm2::Button1Click() {
    // Stored before accept() ends exec(), because the caller reads it right after that.
    FTargetStartNo = ComboBox1->currentText();
    accept();
}
