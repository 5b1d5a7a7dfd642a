#include "JournalReplay.h"

#include "EventLines.h"
#include "SaveState.h"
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
        } else if (line.event == JournalEvent::RunState) {
            m_snapshot.run = runStateOf(line.fields);
            m_snapshot.unsaved = unsavedOf(line.fields);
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
        // "Berechnen" failed the same way when it was done, and changed nothing.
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
    if (state.run)
        add(JournalEvent::RunState, runStateFields(*state.run, state.unsaved));
    for (const QStringList& row : state.rows)
        add(JournalEvent::Row, row);
    add(JournalEvent::ProtocolEnd, {QString::number(state.rows.size())});
    return lines;
}

std::optional<ProtocolState> replayJournal(const QByteArray& text) {
    Race race;
    SaveState save;
    bool restored = false;
    SnapshotReader snapshot;
    for (const JournalLine& line : parsedLines(text)) {
        if (line.event == JournalEvent::Protocol) {
            snapshot.begin(line.fields.value(0));
        } else if (snapshot.reading()) {
            if (const auto whole = snapshot.read(line)) {
                save.follow(*whole);
                race.apply(*whole);
                restored = true;
            }
        } else if (!restored) {
            continue; // before the first protocol there is nothing to apply it to
        } else if (line.event == JournalEvent::Saved) {
            save.saved();
        } else if (const auto event = lineEvent(line)) {
            save.follow(*event);
            replay(race, *event);
        }
    }
    if (!restored)
        return std::nullopt;
    return ProtocolState{race.texts(), race.startNumbers(), race.title(), race.run(),
                         save.unsaved()};
}

std::optional<RestoredRace> restoredRace(const QString& path, const QString& bootId) {
    const auto state = replayJournal(readWholeFile(path));
    if (!state)
        return std::nullopt;
    RestoredRace restored{{NewProtocolKind::Restored,
                           QStringLiteral("Wiederhergestellt aus %1").arg(path),
                           state->rows.value(0), protocolRows(state->rows.mid(1)),
                           state->startNumbers, state->title, state->run, state->unsaved},
                          false,
                          QString()};
    std::optional<RunState>& run = restored.protocol.run;
    if (run && run->carOnCourse() && run->startBootId != bootId) {
        restored.lostRun = true;
        restored.lostStartNumber = run->pickedStartNumber;
        run->startStampMs.reset();
        run->controls = controlsAfter(run->controls, RunEvent::Stop);
    }
    return restored;
}

QString restoredSummary(const Race& race, qint64 nowMs) {
    int times = 0;
    for (const ProtocolRow& row : race.rows())
        times += !row.preRun.isEmpty() + !row.run1.isEmpty() + !row.run2.isEmpty();
    QString text = QStringLiteral("Wiederhergestellt: %1 Teilnehmer, %2 Zeiten, %3")
                       .arg(race.startNumbers().size())
                       .arg(times)
                       .arg(runName(runColumnOf(race.run().run)));
    if (race.run().carOnCourse())
        text += QStringLiteral(", ein Lauf unterwegs seit %1")
                    .arg(RaceTime::booked(race.run().elapsedMs(nowMs)).text());
    return text;
}

QString lostRunText(const QString& startNumber) {
    const QString run = startNumber.isEmpty()
                            ? QStringLiteral("Ein Lauf")
                            : QStringLiteral("Der Lauf von Startnummer %1").arg(startNumber);
    return run + QStringLiteral(" war beim Absturz unterwegs; seine Zeit ist verloren. Bitte neu "
                                "starten.");
}

JournalEnd journalEnd(const QByteArray& text) {
    const QList<JournalLine> lines = parsedLines(text);
    if (lines.isEmpty())
        return JournalEnd::Abnormal;
    const JournalLine& last = lines.last();
    if (last.event == JournalEvent::RestoreDeclined)
        return JournalEnd::Done;
    if (last.event != JournalEvent::ProgramEnd)
        return JournalEnd::Abnormal;
    return last.fields == programEndFields(true) ? JournalEnd::Unsaved : JournalEnd::Done;
}

QStringList programEndFields(bool unsaved) {
    return unsaved ? QStringList{QStringLiteral("ungespeichert")} : QStringList();
}
