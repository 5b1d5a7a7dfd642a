#pragma once

#include <QByteArray>
#include <QString>

// How a failed write is reported: in the words of file I/O ("Disk full", ...)
// or of streams ("Cannot create file ...").
enum class WriteErrors { InOut, Stream };

// A file written whole through a temporary file: either the new content is
// in place, or the old file is untouched. Throws AppError.
void writeWholeFile(const QString& path, const QByteArray& bytes,
                    WriteErrors style = WriteErrors::InOut);
// Throws AppError "File not found" and the like, with the file's name.
QByteArray readWholeFile(const QString& path);

// Forces a folder's entries (a file created or renamed in it) to the disk, so
// that a power cut right after a save leaves the new file. Best effort.
void syncFolder(const QString& folder);
