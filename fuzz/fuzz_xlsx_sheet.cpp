// Any bytes as the XML of a workbook's sheet, fed straight to the sheet's
// reader (mutations of a zip archive seldom reach it): cells with every kind
// of style and shared texts to point to.
#include "starters/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QStringList strings{QStringLiteral("Nr"), QStringLiteral("Name"),
                                     QStringLiteral("Müller Anna")};
    static const QList<NumberKind> kinds{NumberKind::Plain, NumberKind::Date, NumberKind::Time,
                                         NumberKind::DateTime};
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        xlsxSheet(xml, strings, kinds, size % 2 == 1);
    } catch (const BadWorkbook&) {
    }
    return 0;
}
