#pragma once

#include <QByteArray>
#include <QStringList>

// The protocol as a web page: the title as heading, every grid row as a
// protocol line in a PRE block, a footer linking to the maker. Texts from
// the grid and the title have &, < and > as character references; the
// fields are padded before that, so the columns stay aligned.
QStringList htmlPageLines(const QString& title, const QList<QStringList>& grid);
// The page in Windows-1252, which it declares, every line ending in CR LF.
QByteArray htmlPageBytes(const QString& title, const QList<QStringList>& grid);
