/*
 * Turns bytes in a numbered Windows code page into text with the system's converter, called twice:
 * once to measure, once to fill a string of that length.
 */
#include "platform/WindowsCodePages.h"

#include <windows.h>

std::optional<QString> fromWindowsCodePage(int codePage, QByteArrayView bytes) {
    // Excel's names for Macintosh Roman and Windows-1252.
    if (codePage == 32768)
        codePage = 10000;
    else if (codePage == 32769)
        codePage = 1252;
    else if (codePage == 367)
        codePage = 20127;
    // MultiByteToWideChar fails on zero length, so empty input is answered before it.
    if (bytes.isEmpty())
        return IsValidCodePage(UINT(codePage)) ? std::optional<QString>(QString()) : std::nullopt;
    const int length =
        MultiByteToWideChar(UINT(codePage), 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(UINT(codePage), 0, bytes.data(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}
