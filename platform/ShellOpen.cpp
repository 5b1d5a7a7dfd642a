/*
 * Hands a file to the desktop, on Linux through xdg-open when it is found, otherwise through
 * QDesktopServices. The process reports back through signals, while the fallback calls `failed`
 * before returning.
 */
#include "ShellOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

void shellOpen(const QString& path, std::function<void()> failed) {
    // Calling an empty std::function throws, so a function that does nothing takes its place.
    if (!failed)
        failed = [] {};
#ifdef Q_OS_LINUX
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        // The file as one argument, no shell in between.
        auto* process = new QProcess(QCoreApplication::instance());
        QObject::connect(process, &QProcess::finished, process,
                         [process, failed](int code, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if (code != 0 || status != QProcess::NormalExit)
                                 failed();
                         });
        // A process that never starts emits no finished(), so the cleanup happens here. A crash
        // emits both signals and is left to finished(), which keeps `failed` to one call.
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, failed](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return;
                             process->deleteLater();
                             failed();
                         });
        process->start(opener, {path});
        return;
    }
#endif
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failed();
}
