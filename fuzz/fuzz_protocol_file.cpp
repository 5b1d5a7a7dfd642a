// Any bytes as a protocol text file.
#include "protocol/ProtocolFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    parseProtocolText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
