/*
 * Opens a zip archive from memory through libzip and unpacks single members on request. The path
 * constructor loads the whole file and delegates to the one taking bytes, which keeps them in
 * m_bytes: libzip reads from that buffer for as long as m_zip is open. Failures to open or unpack
 * are thrown as AppError naming the archive.
 */
#include "ZipReader.h"

#include "AppError.h"
#include "FileIo.h"

#include <QFile>
#include <QScopeGuard>
#include <zip.h>

ZipReader::ZipReader(const QString& path)
    : ZipReader(readWholeFile(path, kMaxUnpackedBytes), path) {}

ZipReader::ZipReader(const QByteArray& bytes, const QString& name)
    : m_path(name)
    , m_bytes(bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // Also runs when the throw below leaves the constructor, after the message has been copied out
    // of the error.
    const auto finish = qScopeGuard([&error] { zip_error_fini(&error); });
    // The 0 tells libzip not to free the buffer, which belongs to m_bytes.
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // An opened archive owns its source and frees it in zip_discard; only after a failed open
        // is it still ours to free.
        if (!m_zip)
            zip_source_free(source);
    }
    if (!m_zip)
        throw AppError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                           .arg(name, QString::fromLocal8Bit(zip_error_strerror(&error))));
}

ZipReader::~ZipReader() {
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipReader::contains(const QString& name) const {
    return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipReader::read(const QString& name, qint64 maxBytes) const {
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    if (zip_stat(m_zip, utf8.constData(), 0, &stat) == 0)
        file = zip_fopen(m_zip, utf8.constData(), 0);
    if (!file)
        throw AppError(
            QStringLiteral("Die Datei „%1“ ist beschädigt: „%2“ fehlt").arg(m_path, name));
    const auto closeFile = qScopeGuard([file] { zip_fclose(file); });
    const auto tooLarge = [&] {
        return AppError(QStringLiteral("Die Datei „%1“ ist zu groß: „%2“ wäre entpackt größer "
                                       "als %3 MB")
                            .arg(m_path, name)
                            .arg(maxBytes / (1024 * 1024)));
    };
    const auto incomplete = [&] {
        return AppError(QStringLiteral("Die Datei „%1“ ist beschädigt: „%2“ ist unvollständig")
                            .arg(m_path, name));
    };
    // The size the archive claims is never trusted for memory: read in pieces
    // up to the limit. A claim beyond the limit is refused at once.
    const bool sized = stat.valid & ZIP_STAT_SIZE;
    if (sized && stat.size > zip_uint64_t(maxBytes))
        throw tooLarge();
    QByteArray bytes;
    char piece[64 * 1024];
    for (zip_int64_t got; (got = zip_fread(file, piece, sizeof piece)) != 0;) {
        if (got < 0)
            throw incomplete();
        // Checked before appending, so bytes never grows beyond maxBytes; a member of exactly
        // maxBytes still passes.
        if (bytes.size() + got > maxBytes)
            throw tooLarge();
        bytes.append(piece, qsizetype(got));
    }
    // A stream that ends early gives no read error by itself, so the total is compared with the
    // claimed size where there is one.
    if (sized && zip_uint64_t(bytes.size()) != stat.size)
        throw incomplete();
    return bytes;
}
