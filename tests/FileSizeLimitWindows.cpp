/*
 * Stubs that report no limit, so callers must check the result.
 */
#include "FileSizeLimit.h"

bool limitFileSize(qint64) {
    return false;
}

void unlimitFileSize() {}
