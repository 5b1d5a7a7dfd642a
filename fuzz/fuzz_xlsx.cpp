// Any bytes as an Office Open XML workbook.
#include "platform/AppError.h"
#include "starters/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        readXlsx(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "fuzz.xlsx");
    } catch (const BadWorkbook&) {
    } catch (const AppError&) {
    }
    return 0;
}
