#pragma once

#include <QByteArray>
#include <QString>

struct zip;

// Reads the members of a zip archive (the container of .xlsx and .docx).
class ZipReader {
public:
    // Throws AppError when the file cannot be read or is no zip archive.
    explicit ZipReader(const QString& path);
    // An archive read whole into memory; `name` names it in messages.
    // Throws AppError when the bytes are no readable zip archive.
    ZipReader(const QByteArray& bytes, const QString& name);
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
    QByteArray m_bytes; // what the archive reads from, kept while it is open
    zip* m_zip = nullptr;
};
