#include "FileIo.h"

#include "AppError.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The runtime's words for what went wrong, then the file and the system's reason.
QString fileError(const QFileDevice& file, const QString& path) {
    QString what;
    switch (file.error()) {
    case QFileDevice::OpenError:
        what = QFile::exists(path) ? QStringLiteral("File access denied")
                                   : QStringLiteral("File not found");
        break;
    case QFileDevice::PermissionsError:
        what = QStringLiteral("File access denied");
        break;
    case QFileDevice::ResourceError:
        what = QStringLiteral("Disk full");
        break;
    case QFileDevice::ReadError:
        what = QStringLiteral("Read error");
        break;
    default:
        what = QStringLiteral("I/O error");
        break;
    }
    return QStringLiteral("%1: %2 (%3)").arg(what, path, file.errorString());
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes, WriteErrors style) {
    QSaveFile file(path);
    const auto failed = [&] {
        if (style == WriteErrors::InOut)
            return AppError(fileError(file, path));
        return AppError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failed();
    syncFolder(QFileInfo(path).absolutePath());
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(fileError(file, path));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(fileError(file, path));
    return bytes;
}
