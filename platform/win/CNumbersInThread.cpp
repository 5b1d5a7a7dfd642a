/*
 * Holds the calling thread's LC_NUMERIC at "C" for the object's lifetime, so it must be destroyed
 * on the thread that created it.
 */
#include "platform/CNumbersInThread.h"

#include "platform/AppError.h"

CNumbersInThread::CNumbersInThread()
    : m_mode(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    // Only with a locale of its own does setlocale() change this thread alone.
    if (m_mode == -1)
        throw AppError(QStringLiteral("Die Zahlen der Datei können nicht mit Dezimalpunkt "
                                      "geschrieben werden"));
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    // Copied, since a later setlocale() may overwrite the returned string.
    m_previous = previous ? previous : "C";
    setlocale(LC_NUMERIC, "C");
}

CNumbersInThread::~CNumbersInThread() {
    // Restored while the locale is still per-thread.
    setlocale(LC_NUMERIC, m_previous.c_str());
    if (m_mode == _DISABLE_PER_THREAD_LOCALE)
        _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
}
