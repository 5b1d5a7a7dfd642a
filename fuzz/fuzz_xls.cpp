// Any bytes as an Excel 97–2003 workbook.
#include "starters/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        readXls(QByteArrayView(data, qsizetype(size)));
    } catch (const BadWorkbook&) {
    }
    return 0;
}
