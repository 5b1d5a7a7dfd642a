/*
 * Fetches the system's message for a Win32 error code, or "Fehler" with the number when there is
 * none.
 */
#include "WindowsError.h"

#include <windows.h>

QString windowsErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed()
                            : QStringLiteral("Fehler %1").arg(code);
    // FormatMessageW allocated this buffer; after a failure it is null, which LocalFree accepts.
    LocalFree(text);
    return message;
}
