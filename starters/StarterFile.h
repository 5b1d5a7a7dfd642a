#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The starter list file: 64-byte records without header or line ends, one per
// participant: start number (signed 32-bit, little-endian), then name (30),
// class (5) and club (25) as blank-padded Windows-1252 text.
inline constexpr int kStarterRecordSize = 64;

// Rows of start number, name, class, club. A row without start number stores
// 0; a text longer than its field is cut. Throws AppError for a start number
// that is no 32-bit whole number.
QByteArray starterFileBytes(const QList<QStringList>& rows);

// Which names, classes and clubs of `rows` the file cannot keep whole, in a
// sentence; nothing when it keeps them all.
QString starterFileLosses(const QList<QStringList>& rows);

struct StarterFileContent {
    QList<QStringList> rows;
    bool incomplete = false; // the length was not a multiple of 64
};
StarterFileContent parseStarterFile(const QByteArray& bytes);

// Whole-file writes go through a temporary file, so a failed save leaves the
// old file as it was. Both throw AppError.
void saveStarterFile(const QString& path, const QList<QStringList>& rows);
StarterFileContent loadStarterFile(const QString& path);
