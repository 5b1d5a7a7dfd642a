/*
 * Each export finds a free path, writes the file and only then opens it; an exception from one
 * step skips those after it, so a failed export is not opened.
 */
#include "OfficeExports.h"

#include "ExcelWorkbook.h"
#include "ExportFile.h"
#include "WordDocument.h"

void exportToWord(const QString& title, const QList<QStringList>& protocol, const QDateTime& now) {
    const QString path = newExportPath(QStringLiteral("docx"), now);
    writeWordDocument(path, title, protocol, now);
    openExport(path);
}

void exportToExcel(const QString& title, const QList<QStringList>& protocol, const QDateTime& now) {
    const QString path = newExportPath(QStringLiteral("xlsx"), now);
    writeExcelWorkbook(path, title, protocol);
    openExport(path);
}
