/*
 * Reads and writes whole files, throwing AppError with a German text that names the file, and
 * holds helpers for syncing to disk and for process limits. A write fills a QSaveFile, whose
 * commit() renames the temporary file over the target; the folder is synced after that, so that
 * the rename lasts too. Errno is taken straight after a failed call, before other calls can
 * overwrite it.
 */
#include "FileIo.h"

#include "AppError.h"
#include "SystemError.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// EFBIG belongs here because failWritesBeyondTheSizeLimit() makes an oversized write fail with it.
bool diskFull(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) // over the user's quota
        return true;
#endif
    return error == ENOSPC || error == EFBIG;
}

// The runtime's words for what went wrong, then the file and the system's reason;
// `error` is errno right after the failed call, which Qt does not always keep.
QString fileError(const QFileDevice& file, const QString& path, int error) {
    const QString reason = error != 0 ? systemErrorText(error) : file.errorString();
    if (diskFull(error))
        return QStringLiteral("Datenträger voll: %1 (%2)").arg(path, reason);
    QString what;
    switch (file.error()) {
    case QFileDevice::OpenError:
        // An open error alone does not tell a missing file from a refused one, so the path is
        // looked up.
        what = QFile::exists(path) ? QStringLiteral("Zugriff auf die Datei verweigert")
                                   : QStringLiteral("Datei nicht gefunden");
        break;
    case QFileDevice::PermissionsError:
        what = QStringLiteral("Zugriff auf die Datei verweigert");
        break;
    case QFileDevice::ResourceError:
        what = QStringLiteral("Datenträger voll");
        break;
    case QFileDevice::ReadError:
        what = QStringLiteral("Lesefehler");
        break;
    default:
        what = QStringLiteral("Ein-/Ausgabefehler");
        break;
    }
    return QStringLiteral("%1: %2 (%3)").arg(what, path, reason);
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes, WriteErrors style) {
    QSaveFile file(path);
    const auto failed = [&](int error) {
        if (style == WriteErrors::InOut || diskFull(error))
            return AppError(fileError(file, path, error));
        return AppError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden. %2")
                            .arg(path, file.errorString()));
    };
    // Successful calls do not reset errno, so an old value could pass for the reason; zero makes
    // fileError() use Qt's text.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw failed(errno);
    // Written out before the commit, so that the system's reason is still known.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw failed(errno);
    // A throw up to here destroys the QSaveFile uncommitted, which discards the temporary file.
    if (!file.commit())
        throw failed(errno);
    syncFolder(QFileInfo(path).absolutePath());
}

void syncFolder(const QString& folder) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder); // NTFS journals a rename itself
#else
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#endif
}

// Bytes still in the QFileDevice's own buffer are not covered; they need a flush() first.
bool syncFileData(QFileDevice& file) {
#ifdef Q_OS_WIN
    return FlushFileBuffers(HANDLE(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

void takeAllFileDescriptors() {
#ifdef Q_OS_UNIX
    rlimit limit{};
    // Raising the soft limit as far as the hard one needs no privileges.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

void failWritesBeyondTheSizeLimit() {
#ifdef Q_OS_UNIX
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

QByteArray readWholeFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(fileError(file, path, errno));
    // A negative `maxBytes` means no limit. With 50 MB allowed, 60 000 000 bytes are refused as
    // "57 MB", rounded down.
    if (maxBytes >= 0 && file.size() > maxBytes)
        throw AppError(QStringLiteral("Die Datei „%1“ ist zu groß: %2 MB, mehr als %3 MB")
                           .arg(path)
                           .arg(file.size() / (1024 * 1024))
                           .arg(maxBytes / (1024 * 1024)));
    errno = 0;
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got, so only error() tells a broken read from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw AppError(fileError(file, path, errno));
    return bytes;
}
