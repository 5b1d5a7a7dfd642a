/*
 * Runs the file dialogs from a remembered folder and builds the names proposed for new files.
 * chooseFile() reads the last folder from the settings before the dialog opens and writes it back
 * after a choice, so the next dialog starts where this one ended.
 */
#include "FileDialogs.h"

#include "SettingsStore.h"
#include "platform/Descriptors.h"
#include "platform/FormBuilder.h"
#include "protocol/RaceTitle.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString own = QDir(documents).filePath(QStringLiteral("Talfix"));
    // mkpath() also succeeds when the folder is already there; if it can't be made, the documents
    // folder itself serves.
    return QDir().mkpath(own) ? own : documents;
}

// A remembered folder that no longer exists, such as one on a removed drive, is passed over.
QString startFolder(const SettingsStore& settings) {
    const QString last = settings.lastFolder();
    return !last.isEmpty() && QDir(last).exists() ? last : documentsFolder();
}

} // namespace

QString chooseFile(QFileDialog* dialog, SettingsStore& settings, const QString& proposedName) {
    requireFreeDescriptors();
    dialog->setDirectory(startFolder(settings));
    if (dialog->acceptMode() == QFileDialog::AcceptSave)
        dialog->selectFile(proposedName);
    const QString path = chosenFile(dialog);
    // Cancelling gives an empty path and leaves the remembered folder as it was.
    if (!path.isEmpty())
        settings.setLastFolder(QFileInfo(path).absolutePath());
    return path;
}

QString proposedFileName(const QString& what, const QString& suffix, QString title,
                         const QDate& date) {
    title = raceName(title);
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // Each refused character becomes a space, then runs of spaces shrink to one: "A/B: Cup" gives
    // "A B Cup".
    title = title.replace(refused, QStringLiteral(" ")).simplified();
    QStringList parts{what};
    if (!title.isEmpty())
        parts << title;
    parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(' ') + '.' + suffix;
}
