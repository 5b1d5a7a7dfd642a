// The main window's office exports: a new document or workbook each time,
// opened in the program the desktop has for it.
#include "ExcelWorkbook.h"
#include "ExportFile.h"
#include "WordDocument.h"
#include "platform/StringGrid.h"
#include "timing/Unit1.h"

#include <QLineEdit>

void TForm1::MSWordSBClick() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = newExportPath(QStringLiteral("docx"), now);
    writeWordDocument(path, Edit1->text(), StringGrid1->table(), now);
    openExport(path);
}

void TForm1::MSExcelSBClick() {
    const QString path = newExportPath(QStringLiteral("xlsx"), QDateTime::currentDateTime());
    writeExcelWorkbook(path, Edit1->text(), StringGrid1->table());
    openExport(path);
}
