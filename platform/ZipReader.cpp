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

QByteArray ZipReader::read(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    if (zip_stat(m_zip, utf8.constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        file = zip_fopen(m_zip, utf8.constData(), 0);
    if (!file)
        throw AppError(
            QStringLiteral("Die Datei „%1“ ist beschädigt: „%2“ fehlt").arg(m_path, name));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    if (got != zip_int64_t(stat.size))
        throw AppError(QStringLiteral("Die Datei „%1“ ist beschädigt: „%2“ ist unvollständig")
                           .arg(m_path, name));
    return bytes;
}
