#pragma once

#include <locale.h>

// While it lives, the calling thread writes and reads numbers as the "C"
// locale does, with a decimal point, whatever the user's locale says; the
// other threads, and the rest of this thread's locale, stay as they are.
// For libraries that print file formats through printf. Throws AppError.
class CNumbersInThread {
public:
    CNumbersInThread();
    ~CNumbersInThread();
    CNumbersInThread(const CNumbersInThread&) = delete;
    CNumbersInThread& operator=(const CNumbersInThread&) = delete;

private:
    locale_t m_own;
    locale_t m_previous;
};
