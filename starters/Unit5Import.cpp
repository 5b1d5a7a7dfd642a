// The starter list's import from a spreadsheet workbook.
#include "StarterImport.h"
#include "Unit5.h"
#include "WorkbookReader.h"
#include "platform/Convert.h"
#include "platform/StringGrid.h"
#include "timing/Unit1.h"

#include <QFileDialog>
#include <QLineEdit>

// Lets the operator pick a workbook, then passes its sheet, with the column letter and row typed
// in the window, to importStarters, which gets the grid's table to fill.
void TForm5::Button6Click() {
    Button2Click();
    OpenDialog2->setDirectory(m_main->exeDir());
    // Button2Click has already run by now, so cancelling here does not undo it.
    if (OpenDialog2->exec() != QDialog::Accepted || OpenDialog2->selectedFiles().isEmpty())
        return;
    const SheetText sheet = readFirstSheet(OpenDialog2->selectedFiles().constFirst());
    const QString typed = MaskEdit1->text();
    // front() must not be called on an empty string, so an empty field gives a null QChar; of "BC"
    // only "B" counts.
    const QChar column = typed.isEmpty() ? QChar() : typed.front();
    const int row = strToInt(MaskEdit2->text());
    importStarters(sheet, column, row, StringGrid1->table());
}
