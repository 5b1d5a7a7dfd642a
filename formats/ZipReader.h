#pragma once

#include "ReadWatch.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

struct zip;
struct zip_file;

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
    friend class ZipMemberStream;
    // The member's index, -1 where there is none.
    qint64 indexOf(const QString& name) const;
    QString m_path;
    QByteArray m_bytes; // what the archive reads from, kept while it is open
    zip* m_zip = nullptr;
};

// One member read as it unpacks, for a reader that streams (XmlStream): only
// a piece of it is in memory at a time. A reading cut short (damage, more than
// `maxBytes`, `watch` stopped) ends the data; throwIfFailed() then says why.
// `watch` is told the bytes unpacked of those the archive claims; more than
// it claims is damage.
class ZipMemberStream : public QIODevice {
public:
    // Throws AppError when the member is missing or claims more than `maxBytes`.
    ZipMemberStream(const ZipReader& archive, const QString& name,
                    qint64 maxBytes = ZipReader::kMaxUnpackedBytes, ReadWatch watch = {});
    ~ZipMemberStream() override;
    bool isSequential() const override { return true; }
    // Throws the AppError that cut the reading short, ReadingStopped where the
    // watch stopped it; nothing when none did.
    void throwIfFailed() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString m_path, m_name, m_failure;
    zip_file* m_file = nullptr;
    qint64 m_read = 0, m_maxBytes, m_claimed = -1; // -1: the archive does not say
    ReadWatch m_watch;
    bool m_stopped = false;
};
