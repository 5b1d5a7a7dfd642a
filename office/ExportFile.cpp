#include "ExportFile.h"

#include "platform/AppError.h"
#include "platform/ShellOpen.h"

#include <QDir>
#include <QFileInfo>

QString newExportPath(const QString& suffix, const QDateTime& now) {
    const QString base = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("Zeitenprotokoll ") +
                                       now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    QString path = base + QLatin1Char('.') + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
    return path;
}

void openExport(const QString& path) {
    if (!shellOpen(path))
        throw AppError(QStringLiteral("Kein Programm zum Öffnen von .%1-Dateien gefunden. "
                                      "Die Datei liegt in „%2“")
                           .arg(QFileInfo(path).suffix(), QDir::toNativeSeparators(path)));
}
