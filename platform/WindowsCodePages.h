#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Text in a Windows code page by its number, as older files name it
// (1250 Central European, 932 Japanese, 437 DOS, 10000 or 32768 Macintosh
// Roman); nothing for a code page this system cannot decode.
std::optional<QString> fromWindowsCodePage(int codePage, QByteArrayView bytes);
