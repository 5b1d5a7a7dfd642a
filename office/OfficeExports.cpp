#include "OfficeExports.h"

#include "ExcelWorkbook.h"
#include "ExportFile.h"
#include "WordDocument.h"

void exportToWord(const QString& title, const QList<QStringList>& protocol) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = newExportPath(QStringLiteral("docx"), now);
    writeWordDocument(path, title, protocol, now);
    openExport(path);
}

void exportToExcel(const QString& title, const QList<QStringList>& protocol) {
    const QString path = newExportPath(QStringLiteral("xlsx"), QDateTime::currentDateTime());
    writeExcelWorkbook(path, title, protocol);
    openExport(path);
}
