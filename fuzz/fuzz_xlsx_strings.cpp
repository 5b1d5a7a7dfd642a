// Any bytes as the XML of a workbook's shared texts, fed straight to their reader.
#include "starters/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xlsxSharedStrings(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
