#pragma once

#include "RaceJournal.h"
#include "protocol/RaceEvent.h"

#include <functional>

class Clock;
class Race;

// The one way to change the race: each event goes to the journal, on the
// disk, and then to the race. A journal that cannot be written does not stop
// the timing: the event is applied all the same, its line kept to be written
// with the next or by `retry`, and the failure reported once; the state
// report hears it fail and, once everything kept is written, work again.
class RaceRecorder {
public:
    using FailureReport = std::function<void(const QString& error)>;
    using StateReport = std::function<void(const QString& problem)>; // empty: written again
    RaceRecorder(Race& race, Clock& clock, FailureReport reportFailure,
                 QString folder = RaceJournal::defaultFolder());

    void record(const RaceEvent& event);
    // How the table is set (several cars or one): a journal that is begun
    // keeps it in its first lines, so before one is begun it is only applied.
    void recordSetting(const RaceEvent& event);
    // A line that changes nothing but belongs in the race's record (a file saved).
    void note(const QString& event, const QStringList& fields = {});
    // The program ends normally: the journal says so, and whether it leaves
    // changes unsaved, to be offered again at the next start.
    void close();
    // How the light barriers are watched: at the head of every journal, and
    // again whenever it changes.
    void setBarrierWay(const QStringList& fields);
    // Changes to the protocol since it was last saved, opened or cleared.
    bool unsaved() const;
    void setStateReport(StateReport report) { m_reportState = std::move(report); }
    // Why the journal cannot be written now; empty while it can.
    const QString& problem() const { return m_problem; }
    // Writes what was kept; true when nothing is kept any more.
    bool retry();

private:
    void takeBack(const RaceEvent& event);
    ProtocolState raceState() const;
    bool beginJournal(const QString& reason, const ProtocolState& state);
    bool write(const QString& event, const QStringList& fields, qint64 stampMs);
    void failed();
    void checked(bool written);

    Race& m_race;
    Clock& m_clock;
    FailureReport m_reportFailure;
    RaceJournal m_journal;
    bool m_failureReported = false;
    StateReport m_reportState;
    QString m_problem;
    QStringList m_barrierWay;
    // Of the steps an undo or a redo would reach, how many this journal
    // holds, so that replaying it reaches them too.
    int m_undoable = 0, m_redoable = 0;
};
