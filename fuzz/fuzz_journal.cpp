// Any bytes as a race journal found at start-up: read and replayed as the
// program restores it. An event that does not fit ends in AppError, never
// in a crash or a hang.
#include "journal/JournalReplay.h"
#include "platform/AppError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    journalEnd(text);
    try {
        replayJournal(text);
    } catch (const AppError&) {
    }
    return 0;
}
