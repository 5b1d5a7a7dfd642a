// Any bytes as a cell's number format and its value: the first eight bytes
// the number, the rest the format's code as a workbook stores it (and, shown
// through its text section, a text).
#include "starters/NumberFormat.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    const QString code =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 8, qsizetype(size - 8));
    const NumberFormat format(code);
    format.show(value, false);
    format.show(value, true);
    format.show(-value, false);
    format.showText(code);
    return 0;
}
