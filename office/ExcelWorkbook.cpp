/*
 * Writes the title and the protocol's grid into a new workbook with libxlsxwriter. A cell's text
 * alone decides whether it becomes a number or a string.
 */
#include "ExcelWorkbook.h"

#include "XmlText.h"

#include "platform/AppError.h"
#include "platform/TextRows.h"

#include <QFile>
#include <QRegularExpression>
#include <xlsxwriter.h>

// "12" and "-3" match; "+5", "1.5" and " 7" do not and stay text.
bool isWholeNumber(const QString& text) {
    // Up to 15 digits: what a spreadsheet keeps exactly.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,15}$"));
    return number.match(text).hasMatch();
}

void writeExcelWorkbook(const QString& path, const QString& title, const QList<QStringList>& grid) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        throw AppError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden").arg(path));
    // Named as a German Excel names a new sheet.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Tabelle1");
    const auto put = [sheet](int row, int col, const QString& text) {
        if (text.isEmpty())
            return;
        if (isWholeNumber(text))
            worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), text.toDouble(), nullptr);
        else
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col),
                                   xmlText(text).toUtf8().constData(), nullptr);
    };
    put(0, 0, title);
    // Rows count from 0, so the grid's first row lands in spreadsheet row 4. A row shorter than
    // the widest gives empty texts, which put() leaves unwritten.
    for (int r = 0; r < int(grid.size()); ++r)
        for (int c = 0; c < columnCount(grid); ++c)
            put(r + 3, c, grid[r].value(c));
    // Closing writes the file and frees the workbook, so it must come last, and its result tells
    // whether the file was written.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw AppError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden. %2")
                           .arg(path, QString::fromUtf8(lxw_strerror(error))));
}
