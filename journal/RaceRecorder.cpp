#include "RaceRecorder.h"

#include "EventLines.h"
#include "JournalReplay.h"
#include "platform/Clock.h"
#include "protocol/Race.h"

namespace {

ProtocolState stateOf(const RaceEvents::NewProtocol& e, const RunState& run, bool unsaved) {
    ProtocolState state{{e.header}, e.startNumbers, e.title, run, unsaved};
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
    bool written = true;
    if (const auto* whole = std::get_if<RaceEvents::NewProtocol>(&event))
        written = beginJournal(
            whole->reason, stateOf(*whole, m_race.runAfter(*whole), Race::unsavedAfter(*whole)));
    else if (const auto line = eventLine(event))
        written = write(line->event, line->fields, line->stampMs.value_or(m_clock.nowMs()));
    if (!written)
        failed();
    m_race.apply(event);
}

void RaceRecorder::note(const QString& event, const QStringList& fields) {
    if (!write(event, fields, m_clock.nowMs()))
        failed();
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
    if (m_journal.isOpen() && !m_journal.append(m_clock.nowMs(), JournalEvent::Barriers, fields))
        failed();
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
    if (!m_journal.isOpen() && !beginJournal(QStringLiteral("Programmstart"),
                                             {m_race.texts(), m_race.startNumbers(), m_race.title(),
                                              m_race.run(), m_race.unsaved()}))
        return false;
    return m_journal.append(stampMs, event, fields);
}

// Said once, after the command that could not be journalled has done its work.
void RaceRecorder::failed() {
    if (m_failureReported)
        return;
    m_failureReported = true;
    m_reportFailure(m_journal.error());
}
