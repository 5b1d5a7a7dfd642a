// Any bytes as the XML of a workbook's sheet, fed straight to the sheet's
// reader (mutations of a zip archive seldom reach it): cells with every kind
// of number format and shared texts to point to.
#include "starters/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QStringList strings{QStringLiteral("Nr"), QStringLiteral("Name"),
                                     QStringLiteral("Müller Anna")};
    static const QList<NumberFormat> formats{
        NumberFormat(),
        NumberFormat(QStringLiteral("DD.MM.YYYY hh:mm:ss")),
        NumberFormat(QStringLiteral("[h]:mm:ss.00")),
        NumberFormat(QStringLiteral("000")),
        NumberFormat(QStringLiteral("#,##0.00 \"€\";[Red]-#,##0.00 \"€\"")),
        NumberFormat(QStringLiteral("0.00%")),
        NumberFormat(QStringLiteral("##0.0E+0"))};
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        xlsxSheet(xml, strings, formats, size % 2 == 1);
    } catch (const BadWorkbook&) {
    }
    return 0;
}
