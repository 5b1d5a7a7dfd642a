#include "ZipReader.h"

#include "AppError.h"

#include <QFile>
#include <zip.h>

ZipReader::ZipReader(const QString& path)
    : m_path(path) {
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw AppError(
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(path, reason));
    }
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
    const auto tooLarge = [&] {
        zip_fclose(file);
        return AppError(QStringLiteral("Die Datei „%1“ ist zu groß: „%2“ wäre entpackt größer "
                                       "als %3 MB")
                            .arg(m_path, name)
                            .arg(maxBytes / (1024 * 1024)));
    };
    // The size the archive claims is never trusted for memory: read in pieces
    // up to the limit. A claim beyond the limit is refused at once.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxBytes))
        throw tooLarge();
    QByteArray bytes;
    char piece[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file, piece, sizeof piece);
        if (got < 0) {
            zip_fclose(file);
            throw AppError(QStringLiteral("Die Datei „%1“ ist beschädigt: „%2“ ist unvollständig")
                               .arg(m_path, name));
        }
        if (got == 0)
            break;
        if (bytes.size() + got > maxBytes)
            throw tooLarge();
        bytes.append(piece, qsizetype(got));
    }
    zip_fclose(file);
    if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(bytes.size()) != stat.size)
        throw AppError(QStringLiteral("Die Datei „%1“ ist beschädigt: „%2“ ist unvollständig")
                           .arg(m_path, name));
    return bytes;
}
