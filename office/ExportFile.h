#pragma once

#include <QDateTime>
#include <QString>

// The exports' folder: "Talfix" in the user's documents.
QString exportFolder();
// A new file in the exports' folder, named for what it holds and when it was
// made: "Zeitenprotokoll 2026-12-15 14-30-05.docx". Throws AppError when the
// folder cannot be made.
QString newExportPath(const QString& suffix, const QDateTime& now,
                      const QString& what = QStringLiteral("Zeitenprotokoll"));

// Opens an exported file with its associated program; when there is none or
// it fails, the error box names the file, which stays where it is.
void openExport(const QString& path);
