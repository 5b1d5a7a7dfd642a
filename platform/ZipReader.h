#pragma once

#include <QByteArray>
#include <QString>

struct zip;

// Reads the members of a zip archive (the container of .xlsx and .docx).
class ZipReader {
public:
    // Throws AppError when the file is no readable zip archive.
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool contains(const QString& name) const;
    // What one member may unpack to; a sheet of a real workbook stays far below.
    static constexpr qint64 kMaxUnpackedBytes = 200LL * 1024 * 1024;

    // Throws AppError when the member is missing, cannot be read, or would
    // unpack to more than `maxBytes`.
    QByteArray read(const QString& name, qint64 maxBytes = kMaxUnpackedBytes) const;

private:
    QString m_path;
    zip* m_zip = nullptr;
};
