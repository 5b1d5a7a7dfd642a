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

// Appends and forces the lines to the disk, not only to the system's cache;
// after a line that may have been cut short, on a line of their own.
bool appendSynced(QFile& file, const QList<JournalLine>& lines, bool afterTorn = false) {
    QByteArray bytes = afterTorn ? QByteArray("\n") : QByteArray();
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

// The whole protocol begins the new journal; what the old one still kept is
// in it, so only the new one's lines are kept from now on.
bool RaceJournal::begin(const QString& reason, const ProtocolState& state, qint64 stampMs) {
    close();
    const QDateTime now = m_clock.wallTime();
    m_file.setFileName(QDir(m_folder).filePath(newJournalName(QDir(m_folder), now)));
    return write(protocolLines(reason, state, now, stampMs));
}

bool RaceJournal::append(qint64 stampMs, const QString& event, const QStringList& fields) {
    if (!isOpen())
        return false;
    return write({{m_clock.wallTime(), stampMs, event, fields}});
}

bool RaceJournal::writeKept() {
    return m_kept.isEmpty() || write({});
}

void RaceJournal::close() {
    m_file.close();
    m_kept.clear();
    m_torn = false;
}

// Unbuffered: what a failed write leaves is on the disk or taken off again,
// never held back to come twice with the next.
bool RaceJournal::openFile() {
    if (m_file.isOpen())
        return true;
    if (!QDir(m_folder).mkpath(QStringLiteral("."))) {
        m_error = QStringLiteral("%1 (Ordner kann nicht angelegt werden)").arg(m_folder);
        return false;
    }
    // Lines end in "\n" on every system: a journal is read back byte for byte.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = failure(m_file);
        return false;
    }
    syncFolder(m_folder); // the new file's name survives a power cut too
    return true;
}

// The lines kept first, then these, in one write.
bool RaceJournal::write(const QList<JournalLine>& lines) {
    m_kept += lines;
    if (!openFile())
        return false;
    const qint64 before = m_file.size();
    if (appendSynced(m_file, m_kept, m_torn)) {
        m_kept.clear();
        m_torn = false;
        return true;
    }
    m_error = failure(m_file);
    // Part of a line may have reached the disk: taken off, or else the kept
    // lines begin a line of their own after it.
    m_torn = m_torn || !m_file.resize(before) || m_file.size() != before;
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
