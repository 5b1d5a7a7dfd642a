/*
 * Lowers the soft RLIMIT_FSIZE of this process and puts the saved limits back; unlimitFileSize()
 * relies on an earlier limitFileSize() having filled g_saved.
 */
#include "FileSizeLimit.h"

#include <csignal>
#include <sys/resource.h>

namespace {
rlimit g_saved;
}

bool limitFileSize(qint64 bytes) {
    std::signal(SIGXFSZ, SIG_IGN); // a write beyond fails with EFBIG instead
    if (getrlimit(RLIMIT_FSIZE, &g_saved) != 0)
        return false;
    rlimit small = g_saved;
    small.rlim_cur = rlim_t(bytes);
    return setrlimit(RLIMIT_FSIZE, &small) == 0;
}

void unlimitFileSize() {
    setrlimit(RLIMIT_FSIZE, &g_saved);
}
