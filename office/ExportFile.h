#pragma once

#include <QDateTime>
#include <QString>

// A new file in the user's temporary folder, named for what it holds and
// when it was made: "Zeitenprotokoll 2026-12-15 14-30-05.docx".
QString newExportPath(const QString& suffix, const QDateTime& now);

// Opens an exported file with its associated program; when there is none,
// throws AppError naming the file, which stays where it is.
void openExport(const QString& path);
