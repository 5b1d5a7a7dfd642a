// Any bytes as the XML of a workbook's shared texts, fed straight to their reader.
#include "starters/XlsxReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    try {
        xlsxSharedStrings(buffer, {0, 1, 2, 7, 1000});
    } catch (const BadWorkbook&) {
    }
    return 0;
}
