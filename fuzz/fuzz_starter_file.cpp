// Any bytes as a starter list file (.stl).
#include "platform/AppError.h"
#include "starters/StarterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        parseStarterFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const AppError&) {
    }
    return 0;
}
