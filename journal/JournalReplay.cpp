#include "JournalReplay.h"

#include "EventLines.h"
#include "platform/AppError.h"
#include "platform/FileIo.h"
#include "protocol/Race.h"

namespace {

const QStringList kRunNames = {QStringLiteral("Vorlauf"), QStringLiteral("Lauf1"),
                               QStringLiteral("Lauf2")};
constexpr int kFirstRunColumn = 4;

QList<JournalLine> parsedLines(const QByteArray& text) {
    QList<JournalLine> lines;
    const QList<QByteArray> raw = text.split('\n');
    // The last piece is empty after a complete line, or a line cut short.
    for (qsizetype i = 0; i + 1 < raw.size(); ++i) {
        const auto line = parseJournalLine(QString::fromUtf8(raw[i]));
        if (!line)
            break;
        lines << *line;
    }
    return lines;
}

// A whole protocol, read from the lines between its first and its last.
class SnapshotReader {
public:
    void begin(const QString& reason) {
        m_snapshot = {NewProtocolKind::Snapshot, reason, {}, {}, {}, {}};
        m_rows.clear();
        m_reading = true;
    }
    bool reading() const { return m_reading; }
    // The protocol once its last line is read.
    std::optional<RaceEvents::NewProtocol> read(const JournalLine& line) {
        if (line.event == JournalEvent::Row) {
            m_rows << line.fields;
        } else if (line.event == JournalEvent::Title) {
            m_snapshot.title = line.fields.value(0);
        } else if (line.event == JournalEvent::StartNumbers) {
            m_snapshot.startNumbers = line.fields;
        } else if (line.event == JournalEvent::ProtocolEnd) {
            m_reading = false;
            m_snapshot.header = m_rows.value(0);
            for (qsizetype i = 1; i < m_rows.size(); ++i)
                m_snapshot.rows << ProtocolRow::fromTexts(m_rows[i]);
            return m_snapshot;
        }
        return std::nullopt;
    }

private:
    RaceEvents::NewProtocol m_snapshot;
    QList<QStringList> m_rows;
    bool m_reading = false;
};

void replay(Race& race, const RaceEvent& event) {
    try {
        race.apply(event);
    } catch (const AppError&) {
        // "Berechnen" failed the same way when it was done; what it wrote before stays.
        if (!std::holds_alternative<RaceEvents::Compute>(event))
            throw;
    }
}

} // namespace

QString runName(int column) {
    return kRunNames.value(column - kFirstRunColumn);
}

int runColumn(const QString& name) {
    const qsizetype i = kRunNames.indexOf(name);
    return i < 0 ? -1 : kFirstRunColumn + int(i);
}

QList<JournalLine> protocolLines(const QString& reason, const ProtocolState& state,
                                 const QDateTime& time, qint64 stampMs) {
    QList<JournalLine> lines;
    const auto add = [&](const QString& event, const QStringList& fields) {
        lines.append({time, stampMs, event, fields});
    };
    add(JournalEvent::Protocol, {reason});
    add(JournalEvent::Title, {state.title});
    add(JournalEvent::StartNumbers, state.startNumbers);
    for (const QStringList& row : state.rows)
        add(JournalEvent::Row, row);
    add(JournalEvent::ProtocolEnd, {QString::number(state.rows.size())});
    return lines;
}

std::optional<ProtocolState> replayJournal(const QByteArray& text) {
    Race race;
    bool restored = false;
    SnapshotReader snapshot;
    for (const JournalLine& line : parsedLines(text)) {
        if (line.event == JournalEvent::Protocol) {
            snapshot.begin(line.fields.value(0));
        } else if (snapshot.reading()) {
            if (const auto whole = snapshot.read(line)) {
                race.apply(*whole);
                restored = true;
            }
        } else if (restored) { // before the first protocol there is nothing to apply it to
            if (const auto event = lineEvent(line))
                replay(race, *event);
        }
    }
    if (!restored)
        return std::nullopt;
    return ProtocolState{race.texts(), race.startNumbers(), race.title()};
}

std::optional<RaceEvents::NewProtocol> restoredProtocol(const QString& path) {
    const auto state = replayJournal(readWholeFile(path));
    if (!state)
        return std::nullopt;
    return RaceEvents::NewProtocol{
        NewProtocolKind::Restored, QStringLiteral("Wiederhergestellt aus %1").arg(path),
        state->rows.value(0),      protocolRows(state->rows.mid(1)),
        state->startNumbers,       state->title};
}

bool journalClosed(const QByteArray& text) {
    const QList<JournalLine> lines = parsedLines(text);
    return !lines.isEmpty() && (lines.last().event == JournalEvent::ProgramEnd ||
                                lines.last().event == JournalEvent::RestoreDeclined);
}
