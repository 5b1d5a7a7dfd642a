#include "RaceRecorder.h"

#include "EventLines.h"
#include "JournalReplay.h"
#include "platform/Clock.h"
#include "protocol/Race.h"

namespace {

ProtocolState stateOf(const RaceEvents::NewProtocol& e, const RunState& run, bool unsaved,
                      TieRule ties) {
    ProtocolState state{{e.header}, e.startNumbers, e.title, run, unsaved, e.ties.value_or(ties)};
    for (const ProtocolRow& row : e.rows)
        state.rows << row.texts();
    return state;
}

} // namespace

RaceRecorder::RaceRecorder(Race& race, Clock& clock, FailureReport reportFailure, QString folder)
    : m_race(race)
    , m_clock(clock)
    , m_reportFailure(std::move(reportFailure))
    , m_journal(clock, std::move(folder)) {}

// On the disk before it shows.
void RaceRecorder::record(const RaceEvent& event) {
    if (std::holds_alternative<RaceEvents::Undo>(event) ||
        std::holds_alternative<RaceEvents::Redo>(event)) {
        takeBack(event);
        return;
    }
    bool written = true;
    const auto* whole = std::get_if<RaceEvents::NewProtocol>(&event);
    if (whole)
        written = beginJournal(whole->reason, stateOf(*whole, m_race.runAfter(*whole),
                                                      Race::unsavedAfter(*whole), m_race.ties()));
    else if (const auto line = eventLine(event))
        written = write(line->event, line->fields, line->stampMs.value_or(m_clock.nowMs()));
    checked(written);
    const quint64 steps = m_race.stepsDone();
    m_race.apply(event);
    if (whole) {
        m_undoable = m_redoable = 0;
    } else if (m_race.stepsDone() != steps) {
        ++m_undoable;
        m_redoable = 0;
    }
}

void RaceRecorder::recordSetting(const RaceEvent& event) {
    if (m_journal.isOpen())
        record(event);
    else
        m_race.apply(event);
}

// An undo or redo whose step this journal holds is a line of it. One that
// reaches past its beginning (a cleared, opened or taken-over protocol)
// begins a journal with the race it brings back; that is written once the
// race has it, as the step is known only to the race.
void RaceRecorder::takeBack(const RaceEvent& event) {
    const bool undo = std::holds_alternative<RaceEvents::Undo>(event);
    int& available = undo ? m_undoable : m_redoable;
    if (available > 0) {
        const auto line = eventLine(event);
        checked(write(line->event, line->fields, m_clock.nowMs()));
        m_race.apply(event);
        --available;
        ++(undo ? m_redoable : m_undoable);
        return;
    }
    m_race.apply(event);
    const QString step =
        undo ? std::get<RaceEvents::Undo>(event).step : std::get<RaceEvents::Redo>(event).step;
    const auto reason = undo ? QStringLiteral("Rückgängig: %1") : QStringLiteral("Wiederholt: %1");
    checked(beginJournal(reason.arg(step), raceState()));
    m_undoable = m_redoable = 0;
}

ProtocolState RaceRecorder::raceState() const {
    return {m_race.texts(), m_race.startNumbers(), m_race.title(),
            m_race.run(),   m_race.unsaved(),      m_race.ties()};
}

void RaceRecorder::note(const QString& event, const QStringList& fields) {
    checked(write(event, fields, m_clock.nowMs()));
}

bool RaceRecorder::unsaved() const {
    return m_race.unsaved();
}

void RaceRecorder::close() {
    if (m_journal.isOpen())
        m_journal.append(m_clock.nowMs(), JournalEvent::ProgramEnd,
                         programEndFields(m_race.unsaved()));
    m_journal.close();
}

void RaceRecorder::setBarrierWay(const QStringList& fields) {
    if (fields == m_barrierWay)
        return;
    m_barrierWay = fields;
    if (m_journal.isOpen())
        checked(m_journal.append(m_clock.nowMs(), JournalEvent::Barriers, fields));
}

// Every journal begins with the whole race, so that it can be restored from alone.
bool RaceRecorder::beginJournal(const QString& reason, const ProtocolState& state) {
    if (!m_journal.begin(reason, state, m_clock.nowMs()))
        return false;
    return m_barrierWay.isEmpty() ||
           m_journal.append(m_clock.nowMs(), JournalEvent::Barriers, m_barrierWay);
}

// A journal is begun with the race as it stands at the first event after the start.
bool RaceRecorder::write(const QString& event, const QStringList& fields, qint64 stampMs) {
    if (!m_journal.isOpen() && !beginJournal(QStringLiteral("Programmstart"), raceState()))
        return false;
    return m_journal.append(stampMs, event, fields);
}

// Said once, after the command that could not be journalled has done its
// work; the state follows the reason as long as it lasts.
void RaceRecorder::failed() {
    if (m_problem != m_journal.error()) {
        m_problem = m_journal.error();
        if (m_reportState)
            m_reportState(m_problem);
    }
    if (m_failureReported)
        return;
    m_failureReported = true;
    m_reportFailure(m_journal.error());
}

void RaceRecorder::checked(bool written) {
    if (!written) {
        failed();
    } else if (!m_problem.isEmpty() && !m_journal.keepsLines()) {
        m_problem.clear();
        m_failureReported = false; // a failure after this one is said again
        if (m_reportState)
            m_reportState(m_problem);
    }
}

bool RaceRecorder::retry() {
    if (m_problem.isEmpty())
        return true;
    checked(m_journal.writeKept());
    return m_problem.isEmpty();
}
