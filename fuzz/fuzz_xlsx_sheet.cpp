// Any bytes as the XML of a workbook's sheet, fed straight to the sheet's
// reader (mutations of a zip archive seldom reach it): cells with every kind
// of number format.
#include "starters/XlsxReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QList<NumberFormat> formats{
        NumberFormat(),
        NumberFormat(QStringLiteral("DD.MM.YYYY hh:mm:ss")),
        NumberFormat(QStringLiteral("[h]:mm:ss.00")),
        NumberFormat(QStringLiteral("000")),
        NumberFormat(QStringLiteral("#,##0.00 \"€\";[Red]-#,##0.00 \"€\"")),
        NumberFormat(QStringLiteral("0.00%")),
        NumberFormat(QStringLiteral("##0.0E+0")),
        NumberFormat(QStringLiteral("# ?\?/??;\"neg\";0;\"Nr. \"@")),
        NumberFormat(QStringLiteral("[$-F800]dddd\\, mmmm dd\\, yyyy"))};
    QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    try {
        xlsxSheet(buffer, formats, size % 2 == 1);
    } catch (const BadWorkbook&) {
    }
    return 0;
}
