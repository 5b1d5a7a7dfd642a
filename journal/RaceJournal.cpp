#include "RaceJournal.h"

#include "JournalReplay.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>

namespace {

const QString kNameFilter = QStringLiteral("Journal *.txt");

QStringList journalsNewestFirst(const QString& folder) {
    return QDir(folder).entryList({kNameFilter}, QDir::Files, QDir::Name | QDir::Reversed);
}

QString newJournalName(const QDir& folder, QDateTime now) {
    QString name;
    do { // names sort by time; two in one millisecond get the next one
        name = now.toString(QStringLiteral("'Journal 'yyyy-MM-dd HH-mm-ss.zzz'.txt'"));
        now = now.addMSecs(1);
    } while (folder.exists(name));
    return name;
}

// Appends and forces the lines to the disk, not only to the system's cache.
bool appendSynced(QFile& file, const QList<JournalLine>& lines) {
    QByteArray bytes;
    for (const JournalLine& line : lines)
        bytes += journalLineText(line).toUtf8() + '\n';
    errno = 0;
    return file.write(bytes) == bytes.size() && file.flush() && syncFileData(file);
}

// The file and the system's reason, read from errno right after the failed call.
QString failure(const QFile& file) {
    const int error = errno;
    return QStringLiteral("%1 (%2)").arg(file.fileName(),
                                         error != 0 ? systemErrorText(error) : file.errorString());
}

// Whether a whole protocol was written: its last line stands near the journal's start.
bool holdsWholeProtocol(QFile& file) {
    const QByteArray mark = JournalEvent::ProtocolEnd.toUtf8();
    constexpr qint64 kChunk = 1024 * 1024;
    if (!file.seek(0))
        return false;
    QByteArray carried;
    while (!file.atEnd()) {
        const QByteArray chunk = carried + file.read(kChunk);
        if (chunk.contains(mark))
            return true;
        if (chunk.size() == carried.size())
            return false; // nothing more could be read
        carried = chunk.right(mark.size() - 1);
    }
    return false;
}

} // namespace

QString RaceJournal::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

RaceJournal::RaceJournal(const Clock& clock, QString folder)
    : m_clock(clock)
    , m_folder(std::move(folder)) {}

bool RaceJournal::begin(const QString& reason, const ProtocolState& state, qint64 stampMs) {
    m_file.close();
    QDir folder(m_folder);
    if (!folder.mkpath(QStringLiteral("."))) {
        m_error = QStringLiteral("%1 (Ordner kann nicht angelegt werden)").arg(m_folder);
        return false;
    }
    const QDateTime now = m_clock.wallTime();
    m_file.setFileName(folder.filePath(newJournalName(folder, now)));
    // Lines end in "\n" on every system: a journal is read back byte for byte.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_error = failure(m_file);
        return false;
    }
    const bool written = write(protocolLines(reason, state, now, stampMs));
    syncFolder(m_folder); // the new file's name survives a power cut too
    return written;
}

bool RaceJournal::append(qint64 stampMs, const QString& event, const QStringList& fields) {
    if (!m_file.isOpen())
        return false;
    return write({{m_clock.wallTime(), stampMs, event, fields}});
}

bool RaceJournal::write(const QList<JournalLine>& lines) {
    if (appendSynced(m_file, lines))
        return true;
    m_error = failure(m_file);
    return false;
}

QStringList RaceJournal::journals(const QString& folder) {
    QStringList paths;
    for (const QString& name : journalsNewestFirst(folder))
        paths << QDir(folder).filePath(name);
    return paths;
}

std::optional<RaceJournal::Unfinished> RaceJournal::unfinished(const QString& folder) {
    const QStringList paths = journals(folder);
    if (paths.isEmpty())
        return std::nullopt;
    const QString path = paths.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // How it ended is in its last line; a journal of a long race day is not
    // read whole for it, only its end.
    constexpr qint64 kEndBytes = 64 * 1024;
    if (!file.seek(qMax<qint64>(0, file.size() - kEndBytes)))
        return std::nullopt;
    const JournalEnd end = journalEnd(file.read(kEndBytes));
    if (end == JournalEnd::Done || !holdsWholeProtocol(file))
        return std::nullopt;
    return Unfinished{path, end == JournalEnd::Unsaved};
}

bool RaceJournal::markDeclined(const QString& path, qint64 stampMs, const QDateTime& at) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    // A line cut short by the crash is ended first, so the note stands on a line of its own.
    const bool lineEnded = file.size() == 0 || (file.seek(file.size() - 1) && file.peek(1) == "\n");
    // Back to the end: on Windows a write goes where the file stands, append or not.
    if (!file.seek(file.size()))
        return false;
    if (!lineEnded)
        file.write("\n");
    return appendSynced(file, {{at, stampMs, JournalEvent::RestoreDeclined, {}}});
}
