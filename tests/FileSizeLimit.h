#pragma once

#include <QtGlobal>

// Lets the files this process writes grow to `bytes` only, as a disk that
// fills up midway; false where the system has no such limit (Windows).
bool limitFileSize(qint64 bytes);
// The limit as it was before.
void unlimitFileSize();
