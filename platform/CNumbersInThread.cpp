#include "CNumbersInThread.h"

#include "AppError.h"

CNumbersInThread::CNumbersInThread() {
    // A copy of the locale the thread has, only its numbers those of "C".
    // setlocale() would change them for the window's thread, too.
    const locale_t base = duplocale(uselocale(locale_t(nullptr)));
    m_own = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
    if (!m_own) {
        if (base)
            freelocale(base);
        throw AppError(QStringLiteral("Die Zahlen der Datei können nicht mit Dezimalpunkt "
                                      "geschrieben werden"));
    }
    m_previous = uselocale(m_own);
}

CNumbersInThread::~CNumbersInThread() {
    uselocale(m_previous);
    freelocale(m_own);
}
