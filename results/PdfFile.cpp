/*
 * Runs a caller's paint function on a PDF writer that outputs into a QSaveFile, then commits it.
 * Any throw before the commit leaves the target untouched, because a QSaveFile destroyed
 * uncommitted drops its temporary file.
 */
#include "PdfFile.h"

#include "platform/AppError.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cerrno>

void writePdf(const QString& path, const QString& title,
              const std::function<void(QPdfWriter&, QPainter&)>& paint) {
    const auto failed = [&path](const QString& why) {
        return AppError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden. %2")
                            .arg(QDir::toNativeSeparators(path), why));
    };
    // The system's reason, read from errno right after the failed call.
    const auto reason = [](const QSaveFile& file) {
        return errno != 0 ? systemErrorText(errno) : file.errorString();
    };
    QSaveFile file(path);
    // Zeroed so that reason() cannot pick up an errno left by an earlier call.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw failed(reason(file));
    {
        // This scope ends the painter, then the writer, so the PDF's closing data is in the file
        // before commit().
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Talfix"));
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        if (!painter.isActive())
            throw failed(QString());
        paint(writer, painter);
    }
    errno = 0;
    if (!file.commit())
        throw failed(reason(file));
}

int mmToDevice(const QPdfWriter& writer, double mm) {
    // At 600 dpi, 10 mm give 236.2, rounded to 236.
    return qRound(mm * writer.resolution() / 25.4);
}
