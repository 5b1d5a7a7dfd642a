#include "JournalReplay.h"

#include "platform/AppError.h"
#include "platform/StringTable.h"
#include "protocol/Booking.h"
#include "protocol/Ranking.h"
#include "protocol/RowEditing.h"

namespace {

const QStringList kRunNames = {QStringLiteral("Vorlauf"), QStringLiteral("Lauf1"),
                               QStringLiteral("Lauf2")};
constexpr int kFirstRunColumn = 4;
constexpr int kProtocolColumns = 9;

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

int number(const QStringList& fields, int i) {
    bool ok = false;
    const int n = fields.value(i).toInt(&ok);
    if (!ok)
        throw AppError(QStringLiteral("Journal: Zahl erwartet statt „%1“").arg(fields.value(i)));
    return n;
}

// Replays one event that changes a protocol; others are notes only.
void apply(const JournalLine& line, StringTable& protocol, ProtocolState& state) {
    const QString& e = line.event;
    const QStringList& f = line.fields;
    if (e == JournalEvent::Start) {
        protocol.clearColumns(protocol.cols() - 2, protocol.cols() - 1);
    } else if (e == JournalEvent::Finish) {
        const int column = runColumn(f.value(2));
        if (column < 0)
            throw AppError(QStringLiteral("Journal: unbekannter Lauf „%1“").arg(f.value(2)));
        bookFinish(protocol, f.value(1), column, f.value(3));
    } else if (e == JournalEvent::CellEdited) {
        protocol.setCell(number(f, 1), number(f, 0), f.value(3));
    } else if (e == JournalEvent::Replace) {
        replaceRowTime(protocol, number(f, 0), number(f, 1), f.value(2));
    } else if (e == JournalEvent::DeleteRow) {
        deleteUnassignedRow(protocol, number(f, 0));
    } else if (e == JournalEvent::Compute) {
        try {
            computePlaces(protocol, number(f, 0));
        } catch (const AppError&) {
            // It failed the same way when it was done; what it wrote before stays.
        }
    } else if (e == JournalEvent::Title) {
        state.title = f.value(0);
    } else if (e == JournalEvent::StartNumbers) {
        state.startNumbers = f;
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
    std::optional<ProtocolState> result;
    ProtocolState state;
    QList<QStringList> rows;
    StringTable protocol(kProtocolColumns, 1);
    bool inProtocol = false;
    for (const JournalLine& line : parsedLines(text)) {
        if (line.event == JournalEvent::Protocol) {
            inProtocol = true;
            rows.clear();
            state = ProtocolState();
            continue;
        }
        if (inProtocol) {
            if (line.event == JournalEvent::Row) {
                rows << line.fields;
            } else if (line.event == JournalEvent::ProtocolEnd) {
                inProtocol = false;
                if (rows.isEmpty())
                    rows << QStringList();
                protocol.setRow(0, rows.first());
                protocol.setDataRows(rows.mid(1));
                result = state;
            } else {
                apply(line, protocol, state);
            }
            continue;
        }
        if (!result)
            continue; // nothing to apply it to yet
        apply(line, protocol, state);
        result = state;
    }
    if (!result)
        return std::nullopt;
    for (int r = 0; r < protocol.rows(); ++r)
        result->rows << protocol.row(r);
    return result;
}

bool journalClosed(const QByteArray& text) {
    const QList<JournalLine> lines = parsedLines(text);
    return !lines.isEmpty() && (lines.last().event == JournalEvent::ProgramEnd ||
                                lines.last().event == JournalEvent::RestoreDeclined);
}
