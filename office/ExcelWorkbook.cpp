#include "ExcelWorkbook.h"

#include "XmlText.h"

#include "platform/AppError.h"
#ifndef _WIN32
#include "platform/CNumbersInThread.h"
#endif
#include "platform/TextRows.h"
#include "protocol/ProtocolRow.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <xlsxwriter.h>

namespace {

// A spreadsheet counts durations in days.
constexpr double kHundredthsPerDay = 24.0 * 60 * 60 * 100;
// Elapsed minutes (three digits from 100 on), a point, the seconds, and the
// hundredths after the decimal separator, which the office program shows as
// its locale has it: "00.51,13" in German, as the protocol.
const char kTimeFormat[] = "[mm]\\.ss.00";
constexpr int kMostDigits = 15;

bool isTimeColumn(int column) {
    return column >= Column::PreRun && column <= Column::Total;
}

class SheetWriter {
public:
    explicit SheetWriter(lxw_workbook* workbook)
        : m_workbook(workbook)
        // Named as a German Excel names a new sheet.
        , m_sheet(workbook_add_worksheet(workbook, "Tabelle1"))
        , m_time(workbook_add_format(workbook)) {
        format_set_num_format(m_time, kTimeFormat);
    }

    void put(int row, int col, const QString& text) {
        if (text.isEmpty())
            return;
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(col);
        const auto hundredths =
            isTimeColumn(col) ? RaceTime::fromText(text).hundredths() : std::nullopt;
        if (hundredths)
            worksheet_write_number(m_sheet, r, c, *hundredths / kHundredthsPerDay, m_time);
        else if (isWholeNumber(text))
            worksheet_write_number(m_sheet, r, c, text.toDouble(), digitsOf(text));
        else
            worksheet_write_string(m_sheet, r, c, xmlText(text).toUtf8().constData(), nullptr);
    }

    void setWidths(const QList<double>& widths) {
        for (int c = 0; c < int(widths.size()); ++c)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    }

private:
    // A start number as "007" keeps its zeros: as many digits as typed.
    lxw_format* digitsOf(const QString& number) {
        const QString digits = number.startsWith(QLatin1Char('-')) ? number.mid(1) : number;
        if (digits.size() < 2 || !digits.startsWith(QLatin1Char('0')))
            return nullptr;
        lxw_format*& format = m_zeros[size_t(digits.size())];
        if (!format) {
            format = workbook_add_format(m_workbook);
            format_set_num_format(format, QByteArray(digits.size(), '0').constData());
        }
        return format;
    }

    lxw_workbook* m_workbook;
    lxw_worksheet* m_sheet;
    lxw_format* m_time;
    std::array<lxw_format*, kMostDigits + 1> m_zeros{};
};

} // namespace

bool isWholeNumber(const QString& text) {
    // Up to 15 digits: what a spreadsheet keeps exactly.
    const QStringView digits = QStringView(text).mid(text.startsWith(u'-') ? 1 : 0);
    return !digits.isEmpty() && digits.size() <= 15 &&
           std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QList<double> excelColumnWidths(const QList<QStringList>& grid) {
    // Letters are wider than digits on average, and a cell has a margin; a
    // long club is cut off at its neighbour rather than making the sheet endless.
    constexpr qsizetype kWidest = 50;
    QList<double> widths;
    for (int c = 0; c < columnCount(grid); ++c) {
        qsizetype longest = 1;
        for (const QStringList& row : grid)
            longest = std::max(longest, row.value(c).size());
        widths << double(std::min(longest, kWidest)) * 1.1 + 1.5;
    }
    return widths;
}

void writeExcelWorkbook(const QString& path, const QString& title, const QList<QStringList>& grid) {
#ifndef _WIN32
    // Debian's libxlsxwriter prints its numbers (cell values, margins, widths)
    // through printf: in a German locale "0,7", which no office program reads.
    // The Windows build's is made to write them without the locale.
    const CNumbersInThread pointNumbers;
#endif
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        throw AppError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden").arg(path));
    SheetWriter sheet(workbook);
    sheet.put(0, 0, title);
    for (int r = 0; r < int(grid.size()); ++r)
        for (int c = 0; c < columnCount(grid); ++c)
            sheet.put(r + 3, c, grid[r].value(c));
    sheet.setWidths(excelColumnWidths(grid));
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw AppError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden. %2")
                           .arg(path, QString::fromUtf8(lxw_strerror(error))));
}
