// The run controller: Start, Finish, Stop, false start, clearing, the starter
// list button and the barrier locks.
#include "Booking.h"
#include "TimeText.h"
#include "Unit1.h"
#include "Unit3.h"
#include "starters/Unit5.h"
#include "platform/StringGrid.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

bool TForm1::startLocked() const { return LS1_1->isHidden(); }
bool TForm1::finishLocked() const { return LS2_1->isHidden(); }

void TForm1::StartBitBtnMouseDown() {
    // The lock is tested here, so it holds for the button, the key and the barrier alike.
    if (!StartBitBtn->isEnabled() || startLocked())
        return;
    StringTable& protocol = StringGrid1->table();
    // Row 0 is the header and stays. The last two columns are emptied: with 8 columns these are 6
    // and 7.
    for (int r = 1; r < protocol.rows(); ++r) {
        protocol.setCell(protocol.cols() - 2, r, QString());
        protocol.setCell(protocol.cols() - 1, r, QString());
    }
    ArrangeLayout();
    writeHeader();
    FClock.start();
    Label2->setText(kIdleTime);
    setControls(RunEvent::Start);
}

void TForm1::ZielBitBtnMouseDown() {
    // The run is read at the finish: a change during the run counts.
    if (RadioButton1->isChecked())
        FRun = 1;
    else if (RadioButton2->isChecked())
        FRun = 2;
    else if (RadioButton3->isChecked())
        FRun = 3;
    if (!ZielBitBtn->isEnabled() || finishLocked())
        return;
    // Read before stopClock, which sets Label1 back to the idle time.
    const QString booked = Label1->text();
    bookFinish(StringGrid1->table(), ComboBox2->currentText(), FRun + 3, booked);
    // Clears the selection after booking, so the next finish does not reuse this start number
    // unnoticed.
    ComboBox2->setCurrentIndex(-1);
    ResetBitBtn->hide();
    SaveDialog2->setDirectory(FExeDir);
    stopClock();
    setControls(RunEvent::Finish);
}

void TForm1::stopClock() {
    FClock.stop();
    // Copy first, then reset; the other way round Label2 would show the idle time.
    Label2->setText(Label1->text());
    Label1->setText(kIdleTime);
}

void TForm1::StoppBitBtnMouseDown() {
    stopClock();
    ResetBitBtn->hide();
    setControls(RunEvent::Stop);
}

void TForm1::ResetBitBtnClick() {
    // Stopping leaves the stopped time in Label2 and sets the Stop controls, so the false start's
    // controls and the idle time must follow it.
    StoppBitBtnMouseDown();
    setControls(RunEvent::FalseStart);
    Label2->setText(kIdleTime);
}

void TForm1::ZeroBitBtnClick() {
    // Any result but 1, closing the dialog included, leaves the protocol untouched.
    if (Form3->ask(QStringLiteral("OK"), QStringLiteral("Abbrechen"), 72,
                   QStringLiteral("Protokoll wird gelöscht!"), TForm3::Information) != 1)
        return;
    setControls(RunEvent::Cleared);
    Label1->setText(kIdleTime);
    Label2->setText(kIdleTime);
    // One empty data row remains, so the layout and header are then set up again for the new
    // table.
    StringGrid1->table().setDataRows({QStringList()});
    ArrangeLayout();
    writeHeader();
}

void TForm1::BitBtn1Click() {
    Form5->exec();
    // Start is released after the dialog only if Stop and the clear button are both disabled;
    // otherwise it keeps its state.
    if (!StoppBitBtn->isEnabled() && !ZeroBitBtn->isEnabled())
        StartBitBtn->setEnabled(true);
}

// Locks the start by hiding LS1_1, the button startLocked() looks at; LS1_2Click undoes it.
void TForm1::LS1_1Click() {
    LS1_2->show();
    LS1_1->hide();
}

void TForm1::LS1_2Click() {
    LS1_1->show();
    LS1_2->hide();
}

void TForm1::LS2_1Click() {
    LS2_2->show();
    LS2_1->hide();
}

void TForm1::LS2_2Click() {
    LS2_1->show();
    LS2_2->hide();
}
