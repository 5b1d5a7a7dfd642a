#pragma once

#include <QByteArray>
#include <QString>

// A file written whole through a temporary file: either the new content is
// in place, or the old file is untouched. Throws AppError.
void writeWholeFile(const QString& path, const QByteArray& bytes);
// Throws AppError "File not found" and the like, with the file's name.
QByteArray readWholeFile(const QString& path);
