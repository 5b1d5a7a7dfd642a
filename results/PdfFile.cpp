#include "PdfFile.h"

#include "platform/AppError.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

void writePdf(const QString& path, const QString& title,
              const std::function<void(QPdfWriter&, QPainter&)>& paint) {
    const auto failed = [&path](const QString& why) {
        return AppError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden. %2")
                            .arg(QDir::toNativeSeparators(path), why));
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    {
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
    if (!file.commit())
        throw failed(file.errorString());
}

int mmToDevice(const QPdfWriter& writer, double mm) {
    return qRound(mm * writer.resolution() / 25.4);
}
