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
    // Throws AppError when the member is missing or cannot be read.
    QByteArray read(const QString& name) const;

private:
    QString m_path;
    zip* m_zip = nullptr;
};
