/*
 * Builds a zip archive from a list of named byte arrays, replacing a file already at the path.
 * Members are only registered at first; packing and writing happen in zip_close, so a full disk
 * shows up there.
 */
#include "ZipWriter.h"

#include "platform/AppError.h"

#include <QFile>
#include <zip.h>

void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    const auto fail = [&](const QString& reason) {
        return AppError(
            QStringLiteral("Die Datei „%1“ kann nicht angelegt werden. %2").arg(path, reason));
    };
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw fail(reason);
    }
    for (const auto& [name, bytes] : members) {
        // libzip reads the buffer at zip_close; the list outlives that.
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // A name given twice fails here, as ZIP_FL_OVERWRITE is not set. The archive owns the
        // source only once zip_file_add succeeds.
        if (!source ||
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            throw fail(reason);
        }
    }
    // A failed zip_close leaves the archive open, so its error text can be read before zip_discard
    // frees it.
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        throw fail(reason);
    }
}
