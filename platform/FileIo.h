#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// How a failed write is reported: in the words of file I/O ("Disk full", ...)
// or of streams ("Cannot create file ...").
enum class WriteErrors { InOut, Stream };

// A file written whole through a temporary file: either the new content is
// in place, or the old file is untouched. Throws AppError.
void writeWholeFile(const QString& path, const QByteArray& bytes,
                    WriteErrors style = WriteErrors::InOut);
// The largest protocol or starter list file read: a race of 100 000
// participants stays under 20 MB.
inline constexpr qint64 kMaxListFileBytes = 50LL * 1024 * 1024;

// Throws AppError "Datei nicht gefunden" and the like, with the file's name; a
// file larger than `maxBytes` is refused before it is read.
QByteArray readWholeFile(const QString& path, qint64 maxBytes = -1);

// Forces a folder's entries (a file created or renamed in it) to the disk, so
// that a power cut right after a save leaves the new file. Best effort.
void syncFolder(const QString& folder);
// Forces what was written to `file` to the disk, not only to the system's cache.
bool syncFileData(QFileDevice& file);
// As many open files as the system lets this user have: visitors of the live
// results must never leave the program without one for a save, the journal
// or its window.
void takeAllFileDescriptors();
// A write beyond the user's file size limit fails (EFBIG) and is told as a
// full disk is, instead of the system ending the program and the race with it.
void failWritesBeyondTheSizeLimit();
