#include "JournalReplay.h"

#include "EventLines.h"
#include "platform/AppError.h"
#include "platform/FileIo.h"
#include "protocol/Race.h"
#include "protocol/RaceTitle.h"
#include "protocol/UndoStep.h"

#include <algorithm>

namespace {

// A line as it stands in the file; one copied on Windows may end in "\r\n".
std::optional<JournalLine> parsedLine(QByteArrayView raw) {
    // Cannot cut off data: a carriage return inside a field is written escaped.
    if (raw.endsWith('\r'))
        raw.chop(1);
    return parseJournalLine(QString::fromUtf8(raw));
}

// A journal's complete lines one after another, each with its number (the
// first is line 1), none when only the last piece is left: it has no line
// feed and was cut short by a crash. A complete line that cannot be read
// comes as none with its number; the lines after it are read.
class JournalLines {
public:
    explicit JournalLines(const QByteArray& text)
        : m_text(text) {}
    bool next() {
        const qsizetype end = m_text.indexOf('\n', m_from);
        if (end < 0)
            return false;
        ++m_number;
        m_line = parsedLine(QByteArrayView(m_text).sliced(m_from, end - m_from));
        m_from = end + 1;
        return true;
    }
    qsizetype number() const { return m_number; }
    // The length of the journal up to and including the line read last.
    qsizetype length() const { return m_from; }
    const std::optional<JournalLine>& line() const { return m_line; }
    // How far the reading is, in percent.
    int percent() const { return m_text.isEmpty() ? 100 : int(m_from * 100 / m_text.size()); }

private:
    // Only a reference: the text must outlive the reader.
    const QByteArray& m_text;
    qsizetype m_from = 0, m_number = 0;
    std::optional<JournalLine> m_line;
};

// A whole protocol, read from the lines between its first and its last.
class SnapshotReader {
public:
    void begin(const QString& reason) {
        m_snapshot = {NewProtocolKind::Snapshot, reason, {}, {}, {}, {}};
        m_rows.clear();
        m_ties.reset();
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
        } else if (line.event == JournalEvent::Ties) {
            m_ties = tiesNamed(line.fields.value(0));
        } else if (line.event == JournalEvent::ProtocolEnd) {
            m_reading = false;
            m_snapshot.header = m_rows.value(0);
            m_snapshot.rows = protocolRows(m_rows.mid(1));
            // Without a word the places were made by row order, unless they show
            // otherwise: a journal of an older version names no rule.
            m_snapshot.ties =
                m_ties ? *m_ties : tiesShownBy(m_snapshot.rows).value_or(TieRule::RowOrder);
            return m_snapshot;
        }
        return std::nullopt;
    }

private:
    RaceEvents::NewProtocol m_snapshot;
    QList<QStringList> m_rows;
    std::optional<TieRule> m_ties;
    bool m_reading = false;
};

// A "Berechnen" that fails again counts as replayed and is not reported as skipped. Every other
// error goes on to replayed(), which notes it by line number.
void replay(Race& race, const RaceEvent& event) {
    try {
        race.apply(event);
    } catch (const AppError&) {
        // "Berechnen" failed the same way when it was done, and changed nothing.
        if (!std::holds_alternative<RaceEvents::Compute>(event))
            throw;
    }
}

// What the race passes over without a word, as the desk never sends it: in
// a journal it is a hand edit or a fault, left out and named.
void checkFits(const RaceEvent& event, const Race& race) {
    const auto* del = std::get_if<RaceEvents::DeleteRow>(&event);
    if (!del || race.isUnassignedRow(del->row))
        return;
    if (del->row < 1 || del->row >= race.rowCount())
        throw AppError(QStringLiteral("Zeile %1 gibt es nicht").arg(del->row));
    throw AppError(
        QStringLiteral("Zeile %1 ist keine Zeile ohne Startnummer neben anderen").arg(del->row));
}

// A finish for a number no row carries is booked, as at the table, into a
// row without number: said, as its number is then lost.
std::optional<QString> bookedWithoutNumber(const RaceEvent& event, const Race& race) {
    const auto* finish = std::get_if<RaceEvents::Finish>(&event);
    if (!finish || finish->startNumber.isEmpty())
        return std::nullopt;
    const QList<ProtocolRow>& rows = race.rows();
    if (std::any_of(rows.cbegin(), rows.cend(),
                    [&](const ProtocolRow& r) { return r.startNumber == finish->startNumber; }))
        return std::nullopt;
    return QStringLiteral("Startnummer %1 steht in keiner Zeile; die Zeit %2 steht in einer Zeile "
                          "ohne Startnummer")
        .arg(finish->startNumber, finish->time.text());
}

// Counts filled-in times, not rows: a row with a pre-run and a first run adds 2.
int timesIn(const QList<ProtocolRow>& rows) {
    int times = 0;
    for (const ProtocolRow& row : rows)
        times += !row.preRun.isEmpty() + !row.run1.isEmpty() + !row.run2.isEmpty();
    return times;
}

QString skippedLine(qsizetype number, const JournalLine& line, const QString& why) {
    // The event and the reason go in with one arg() call, so a "%3" inside the event text is not
    // taken for a placeholder.
    return QStringLiteral("Journalzeile %1 („%2“): %3").arg(number).arg(line.event, why);
}

} // namespace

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
    // Equal totals placed by row order need no word: a journal before the choice reads so.
    if (state.ties == TieRule::SharedPlace)
        add(JournalEvent::Ties, {tiesName(state.ties)});
    for (const QStringList& row : state.rows)
        add(JournalEvent::Row, row);
    add(JournalEvent::ProtocolEnd, {QString::number(state.rows.size())});
    return lines;
}

namespace {

// The journal's race as its last complete event left it, with the time of its
// first and last line.
struct Replayed {
    ProtocolState state;
    QDateTime begun, lastChange;
};

// A change of the protocol as the journal's chooser lists it, named as the
// undo menu named it then; none for what only sets the table, and notes.
std::optional<QString> stepWhat(const RaceEvent& event, const Race& race) {
    if (const auto* undo = std::get_if<RaceEvents::Undo>(&event))
        return QStringLiteral("Rückgängig: %1").arg(undo->step);
    if (const auto* redo = std::get_if<RaceEvents::Redo>(&event))
        return QStringLiteral("Wiederholt: %1").arg(redo->step);
    if (!isUndoable(event))
        return std::nullopt;
    return stepName(event, race.header(), race.rows());
}

// `steps`, if given, gets every change that was applied.
// `noted`, if given, gets the events restored otherwise than they said.
std::optional<Replayed> replayed(const QByteArray& text, QStringList* skipped,
                                 const ReplayProgress& progress,
                                 QList<JournalStep>* steps = nullptr,
                                 QStringList* noted = nullptr) {
    Race race;
    bool restored = false;
    SnapshotReader snapshot;
    QMap<qsizetype, QString> left, otherwise; // by line number
    QDateTime begun, lastChange;
    int percent = -1;
    JournalLines lines(text);
    while (lines.next()) {
        if (progress && percent != lines.percent())
            progress(percent = lines.percent());
        const qsizetype number = lines.number();
        if (!lines.line()) {
            left.insert(number, QStringLiteral("Journalzeile %1: unlesbar").arg(number));
            continue;
        }
        const JournalLine& line = *lines.line();
        if (!begun.isValid())
            begun = line.time;
        lastChange = line.time;
        // An event that does not fit (a hand edit, a fault) is left out with
        // a word; everything around it is restored.
        try {
            if (line.event == JournalEvent::Protocol) {
                snapshot.begin(line.fields.value(0));
            } else if (snapshot.reading()) {
                if (const auto whole = snapshot.read(line)) {
                    race.apply(*whole);
                    restored = true;
                    if (steps)
                        steps->append({line.time, whole->reason, lines.length()});
                }
            } else if (!restored) {
                continue; // before the first protocol there is nothing to apply it to
            } else if (const auto event = lineEvent(line)) {
                // Named by the participants as the race had them before it.
                const auto what = steps ? stepWhat(*event, race) : std::nullopt;
                checkFits(*event, race);
                const auto unnumbered = bookedWithoutNumber(*event, race);
                replay(race, *event);
                if (unnumbered)
                    otherwise.insert(number, skippedLine(number, line, *unnumbered));
                if (what)
                    steps->append({line.time, *what, lines.length()});
            }
        } catch (const AppError& e) {
            left.insert(number, skippedLine(number, line, e.message()));
        }
    }
    if (skipped)
        *skipped << left.values();
    if (noted)
        *noted << otherwise.values();
    if (!restored)
        return std::nullopt;
    return Replayed{
        {race.texts(), race.startNumbers(), race.title(), race.run(), race.unsaved(), race.ties()},
        begun,
        lastChange};
}

} // namespace

std::optional<ProtocolState> replayJournal(const QByteArray& text, QStringList* skipped) {
    const auto r = replayed(text, skipped, {});
    return r ? std::optional(r->state) : std::nullopt;
}

std::optional<RestoredRace> restoredRace(const QString& path, const QString& bootId) {
    return restoredRace(readWholeFile(path), path, bootId);
}

std::optional<RestoredRace> restoredRace(const QByteArray& text, const QString& path,
                                         const QString& bootId, const ReplayProgress& progress) {
    QStringList skipped, noted;
    const auto r = replayed(text, &skipped, progress, nullptr, &noted);
    if (!r)
        return std::nullopt;
    const ProtocolState& state = r->state;
    RestoredRace restored{{NewProtocolKind::Restored,
                           QStringLiteral("Wiederhergestellt aus %1").arg(path),
                           state.rows.value(0), protocolRows(state.rows.mid(1)), state.startNumbers,
                           state.title, state.run, state.unsaved, state.ties},
                          {},
                          skipped,
                          {raceName(state.title), int(state.startNumbers.size()),
                           timesIn(protocolRows(state.rows.mid(1))), r->begun, r->lastChange},
                          noted};
    std::optional<RunState>& run = restored.protocol.run;
    if (run) {
        restored.lostRuns = run->endRunsLostTo(bootId);
        restored.summary.carsOut = int(run->cars().size()); // those still timed
    }
    return restored;
}

std::optional<JournalSummary> journalSummary(const QByteArray& text) {
    // Only the summary is used, and neither the path nor the boot id enters into it. Notes on
    // skipped lines are dropped.
    const auto restored = restoredRace(text, QString(), QString());
    return restored ? std::optional(restored->summary) : std::nullopt;
}

namespace {

// "1 Zeit", "5 Zeiten".
QString timesText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 Zeit") : QStringLiteral("%1 Zeiten").arg(count);
}

} // namespace

QString journalDescription(const JournalSummary& s) {
    constexpr qsizetype kTitle = 40; // a question stays one line on the screen
    const QString title = s.title.size() <= kTitle ? s.title : s.title.left(kTitle - 1) + "…";
    const QString course = s.carsOut == 1 ? QStringLiteral(", 1 Fahrzeug auf der Strecke")
                           : s.carsOut > 1
                               ? QStringLiteral(", %1 Fahrzeuge auf der Strecke").arg(s.carsOut)
                               : QString();
    return QStringLiteral("Rennen %1vom %2, %3 Teilnehmer, %4%5, zuletzt %6")
        .arg(title.isEmpty() ? QString() : QStringLiteral("„%1“ ").arg(title),
             s.begun.toString(QStringLiteral("dd.MM.yyyy")))
        .arg(s.participants)
        .arg(timesText(s.times), course, s.lastChange.toString(QStringLiteral("HH:mm")));
}

QList<JournalStep> journalSteps(const QByteArray& text) {
    QList<JournalStep> steps;
    replayed(text, nullptr, {}, &steps);
    return steps;
}

QString restoredSummary(const Race& race, qint64 nowMs) {
    QString text = QStringLiteral("Wiederhergestellt: %1 Teilnehmer, %2, %3")
                       .arg(race.startNumbers().size())
                       .arg(timesText(timesIn(race.rows())), runName(race.run().run));
    const RunState& run = race.run();
    if (run.course.size() > 1)
        text += QStringLiteral(", %1 Fahrzeuge auf der Strecke").arg(run.course.size());
    else if (run.carOnCourse())
        text += QStringLiteral(", ein Lauf unterwegs seit %1")
                    .arg(RaceTime::booked(run.elapsed(stampAt(nowMs))).text());
    return text;
}

// Expects at least one entry: every count other than one takes the plural sentence. An empty
// number stands for a run without a start number.
QString lostRunText(const QStringList& startNumbers) {
    if (startNumbers.size() == 1) {
        const QString& number = startNumbers.first();
        const QString run = number.isEmpty()
                                ? QStringLiteral("Ein Lauf")
                                : QStringLiteral("Der Lauf von Startnummer %1").arg(number);
        return run + QStringLiteral(" war beim Absturz unterwegs; seine Zeit ist verloren. Bitte "
                                    "neu starten.");
    }
    QStringList named;
    for (const QString& number : startNumbers)
        named << carNumberText(number);
    return QStringLiteral("%1 Fahrzeuge waren beim Absturz auf der Strecke (%2); ihre Zeiten sind "
                          "verloren, da der Rechner neu gestartet wurde. Bitte neu starten.")
        .arg(startNumbers.size())
        .arg(named.join(QStringLiteral(", ")));
}

// `end` may be just the tail of a journal, as long as it reaches back to the start of the last
// complete line.
JournalEnd journalEnd(const QByteArray& end) {
    // Its last complete line: what follows the last line feed was cut short.
    const qsizetype lineEnd = end.lastIndexOf('\n');
    if (lineEnd < 0)
        return JournalEnd::Abnormal;
    // For "a\nbc\n" the last feed is at 4 and the one before at 1, so the line starts at 2 and is
    // 2 long. A feed at 0 needs its own case: lastIndexOf() takes -1 as "from the last character"
    // and would find a feed again.
    const qsizetype lineStart = lineEnd == 0 ? 0 : end.lastIndexOf('\n', lineEnd - 1) + 1;
    const auto last = parsedLine(QByteArrayView(end).sliced(lineStart, lineEnd - lineStart));
    if (!last)
        return JournalEnd::Abnormal;
    if (last->event == JournalEvent::RestoreDeclined)
        return JournalEnd::Done;
    // The program writes its end line when it closes, so any other last event means that it
    // stopped without getting there.
    if (last->event != JournalEvent::ProgramEnd)
        return JournalEnd::Abnormal;
    return last->fields == programEndFields(true) ? JournalEnd::Unsaved : JournalEnd::Done;
}

QString skippedText(const QStringList& skipped) {
    // With 13 skipped lines, ten are shown, followed by "und 3 weitere".
    constexpr qsizetype kNamed = 10;
    QString text =
        QStringLiteral("Das Journal enthält Ereignisse, die nicht zum Protokoll passen. "
                       "Sie wurden übersprungen, alles andere ist wiederhergestellt:\n") +
        skipped.mid(0, kNamed).join(QLatin1Char('\n'));
    if (skipped.size() > kNamed)
        text += QStringLiteral("\nund %1 weitere").arg(skipped.size() - kNamed);
    return text;
}

QString notedText(const QStringList& noted) {
    constexpr qsizetype kNamed = 10;
    QString text = QStringLiteral("Aus dem Journal wiederhergestellt, aber anders als dort "
                                  "eingetragen:\n") +
                   noted.mid(0, kNamed).join(QLatin1Char('\n'));
    if (noted.size() > kNamed)
        text += QStringLiteral("\nund %1 weitere").arg(noted.size() - kNamed);
    return text;
}

// The word is part of the journal's format, not only a text: journalEnd() compares the fields with
// it. If it is changed, journals already written with unsaved changes read as done.
QStringList programEndFields(bool unsaved) {
    return unsaved ? QStringList{QStringLiteral("ungespeichert")} : QStringList();
}
