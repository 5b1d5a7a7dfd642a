#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The files of the program are in Windows-1252, as Windows writes them. A
// character the code page cannot hold is written as '?'.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(QByteArrayView bytes);
// Whether every character of `text` is in the code page, so none becomes '?'.
bool holdsWindows1252(const QString& text);
