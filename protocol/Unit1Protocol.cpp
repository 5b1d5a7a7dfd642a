// The main window's protocol commands: "Berechnen", repairing unassigned
// rows, saving and opening the protocol text file.
#include "HtmlPage.h"
#include "Printing.h"
#include "ProtocolText.h"
#include "Ranking.h"
#include "Unit2.h"
#include "platform/FileIo.h"
#include "platform/ShellOpen.h"
#include "platform/StringGrid.h"
#include "timing/Unit1.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

// The combo box stands in for the number of participants: OpenSBClick gives it one entry per row
// that has a start number, so unassigned rows don't count. Rows with numbers 5 and 7 and one
// without give 2.
int TForm1::participantCount() const { return ComboBox2->count(); }

void TForm1::BitBtn2Click() { computePlaces(StringGrid1->table(), participantCount()); }

// Copies the current cell of an unassigned row into the rows of the start
// number picked in the dialog.
void TForm1::N21Click() {
    // exec() blocks until the dialog closes, so the target and the current cell are read only
    // afterwards.
    Form2->exec();
    StringTable& protocol = StringGrid1->table();
    const int row = StringGrid1->currentRow();
    const int col = StringGrid1->currentCol();
    const QString target = Form2->targetStartNo();
    // Row 0 is the header, so two rows or fewer mean at most one data row and nothing to copy
    // between. An empty column 0 marks a row as unassigned; a row that has a start number is never
    // the source.
    if (protocol.rows() <= 2 || row >= protocol.rows() || !protocol.cell(0, row).isEmpty() ||
        target.isEmpty())
        return;
    const QString text = protocol.cell(col, row);
    // Each row with the target number gets the text, not just the first. The source row can't
    // match, as its number is empty and the target is not.
    for (int r = 1; r < protocol.rows(); ++r)
        if (protocol.cell(0, r) == target)
            protocol.setCell(col, r, text);
}

// Deletes the current row when it is an unassigned one.
void TForm1::N11Click() {
    StringTable& protocol = StringGrid1->table();
    const int row = StringGrid1->currentRow();
    // The last data row stays even when it is unassigned: with three rows one can go, with two
    // (header and one row) nothing is removed.
    if (protocol.rows() <= 2 || row >= protocol.rows() || !protocol.cell(0, row).isEmpty())
        return;
    protocol.removeRow(row);
}

void TForm1::SaveSBClick() {
    SaveDialog2->setDirectory(FExeDir);
    if (SaveDialog2->exec() != QDialog::Accepted || SaveDialog2->selectedFiles().isEmpty())
        return;
    const QString path = SaveDialog2->selectedFiles().constFirst();
    // The file has to be written before it is handed on to be opened.
    SaveProtocolText(path, StringGrid1->table());
    shellOpen(path);
}

void TForm1::OpenSBClick() {
    if (ZeroBitBtn->isEnabled())
        ZeroBitBtnClick(); // asks; the opening goes on whatever the answer
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    StringTable& protocol = StringGrid1->table();
    // Cuts the table down to the header and one blank row before the file is loaded into it.
    protocol.setDataRows({QStringList()});
    ComboBox2->clear();
    LoadProtocolText(OpenDialog1->selectedFiles().constFirst(), protocol);
    ArrangeLayout();
    // Start is released only when neither Stop nor Zero is enabled, so a run still going or not
    // yet zeroed keeps it as it is.
    if (!StoppBitBtn->isEnabled() && !ZeroBitBtn->isEnabled())
        StartBitBtn->setEnabled(true);
    // Rebuilds the participants from column 0 in grid order; participantCount() and the list in
    // TForm2 depend on these entries.
    for (int r = 1; r < protocol.rows(); ++r)
        if (!protocol.cell(0, r).isEmpty())
            ComboBox2->addItem(protocol.cell(0, r));
    // Qt selects the first entry added to an empty combo box, so the selection is cleared again.
    ComboBox2->setCurrentIndex(-1);
    setControls(RunEvent::ProtocolOpened);
}

void TForm1::PrintSBClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<int> widths;
    // One width per column, in column order, taken from the grid on screen.
    for (int c = 0; c < StringGrid1->table().cols(); ++c)
        widths << StringGrid1->colWidth(c);
    PrintGrid(printer, StringGrid1->table(), widths, QStringLiteral("Zeitenprotokoll"),
              QPageLayout::Landscape);
}
void TForm1::WebSBClick() {
    SaveDialog1->setDirectory(FExeDir);
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const QString path = SaveDialog1->selectedFiles().constFirst();
    writeWholeFile(path, htmlPageBytes(Edit1->text(), StringGrid1->table()), WriteErrors::Stream);
    shellOpen(path);
}
