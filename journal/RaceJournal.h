#pragma once

#include "JournalLine.h"
#include "ProtocolState.h"

#include <QFile>

class Clock;
#include <optional>

// The race journal: an append-only text file per protocol in the journals'
// folder, one line per event, each flushed to the disk before it returns,
// so that a crash or a power cut loses nothing that was shown. A journal is
// begun with the whole protocol (after clearing, taking over a starter list,
// opening a protocol, restoring, or the first event after the start);
// the older ones stay as the race's record, named by date and time.
class RaceJournal {
public:
    // The user's data folder: ~/.local/share/Talfix on Linux, %APPDATA%\Talfix on Windows.
    static QString defaultFolder();
    explicit RaceJournal(const Clock& clock, QString folder = defaultFolder());

    // Begun, whether or not its lines are on the disk yet.
    bool isOpen() const { return m_file.isOpen() || !m_kept.isEmpty(); }
    QString fileName() const { return m_file.fileName(); }
    // Why the last write failed.
    const QString& error() const { return m_error; }

    // Begins a new journal file with the whole protocol; false when it cannot be written.
    bool begin(const QString& reason, const ProtocolState& state, qint64 stampMs);
    // Appends one event to the open journal; false when it cannot be written.
    // Lines that could not be written are kept, in their order, and written
    // before the next, so that a full disk loses none once it has room again.
    bool append(qint64 stampMs, const QString& event, const QStringList& fields = {});
    // Writes the lines kept; true when none are kept any more.
    bool writeKept();
    bool keepsLines() const { return !m_kept.isEmpty(); }
    void close();

    // The newest journal when it holds a protocol and the program ended
    // without closing it, or closed it with changes unsaved; none otherwise.
    struct Unfinished {
        QString path;
        bool unsavedAtNormalEnd = false; // else: the program was killed or crashed
    };
    static std::optional<Unfinished> unfinished(const QString& folder = defaultFolder());
    // Every journal in the folder, newest first.
    static QStringList journals(const QString& folder = defaultFolder());
    // Notes at the end of an old journal that it was not restored.
    static bool markDeclined(const QString& path, qint64 stampMs, const QDateTime& at);

private:
    bool write(const QList<JournalLine>& lines);
    bool openFile();

    const Clock& m_clock;
    QString m_folder;
    QFile m_file;
    QString m_error;
    QList<JournalLine> m_kept; // not on the disk yet
    bool m_torn = false;       // a line may have been cut short by a failed write
};
