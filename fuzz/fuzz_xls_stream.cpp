// Any bytes as the workbook stream of an Excel 97–2003 file, fed straight to
// its record reader (mutations of the compound file around it seldom reach it).
#include "starters/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        readXlsStream(QByteArrayView(data, qsizetype(size)));
    } catch (const BadWorkbook&) {
    }
    return 0;
}
