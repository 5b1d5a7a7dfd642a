/*
 * Picks a free, dated file name in the exports' folder and hands the finished file to the desktop.
 * An exporter calls newExportPath, writes to the path it gets, then calls openExport.
 */
#include "ExportFile.h"

#include "platform/AppError.h"
#include "platform/ErrorBox.h"
#include "platform/ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString exportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Talfix");
}

QString newExportPath(const QString& suffix, const QDateTime& now, const QString& what) {
    // In the user's documents, not the temporary folder: an operator who edits
    // the export and saves it must find it again after a restart.
    QDir folder(exportFolder());
    // Creates the folder with its parents, and succeeds as well when it is already there.
    if (!folder.mkpath(QStringLiteral(".")))
        throw AppError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden")
                           .arg(QDir::toNativeSeparators(folder.path())));
    const QString base = folder.filePath(what + QLatin1Char(' ') +
                                         now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    QString path = base + QLatin1Char('.') + suffix;
    // The stamp counts whole seconds, so a second export within one finds its name taken and gets
    // "… 14-30-05 (2).docx".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
    return path;
}

void openExport(const QString& path) {
    // The path is captured by value, so the notice does not depend on the caller's string.
    shellOpen(path, [path] {
        showNotice(QStringLiteral("Kein Programm zum Öffnen von .%1-Dateien gefunden. "
                                  "Die Datei liegt in „%2“")
                       .arg(QFileInfo(path).suffix(), QDir::toNativeSeparators(path)));
    });
}
