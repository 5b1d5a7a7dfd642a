/*
 * Turns bytes in a numbered Windows code page into text by mapping the number to a charset name
 * for Qt's QStringDecoder; a number without a name, or a name Qt cannot decode, gives nullopt.
 */
#include "WindowsCodePages.h"

#include <QStringDecoder>

std::optional<QString> fromWindowsCodePage(int codePage, QByteArrayView bytes) {
    QByteArray name;
    if (codePage == 10000 || codePage == 32768)
        name = "macintosh";
    else if (codePage == 32769)
        name = "windows-1252";
    else if (codePage == 65001)
        name = "UTF-8";
    else if (codePage == 367 || codePage == 20127)
        name = "US-ASCII";
    else if (codePage == 874 || (codePage >= 932 && codePage <= 950) ||
             (codePage >= 1250 && codePage <= 1258))
        name = "windows-" + QByteArray::number(codePage);
    else if (codePage > 0 && codePage < 1000)
        name = "cp" + QByteArray::number(codePage);
    else
        return std::nullopt;
    // By here 1250 has become "windows-1250" and 437 "cp437".
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}
