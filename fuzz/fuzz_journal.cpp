// Any bytes as a race journal found at start-up: read and replayed as the
// program restores it. An event that does not fit is left out, never a crash
// or a hang.
#include "journal/JournalReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    journalEnd(text);
    QStringList skipped;
    replayJournal(text, &skipped);
    return 0;
}
