#pragma once

#include "BarrierRules.h"
#include "protocol/RaceEvent.h"
#include "protocol/StartOrder.h"

#include <QObject>
#include <functional>

class Clock;
class Race;
class RaceRecorder;
struct UndoStep;

// The timing table's commands: every intent of the operator and of the light
// barriers is one function here. It checks its gate against the race's
// state, builds the event and hands it to the recorder, which journals and
// applies it. The window only wires its widgets to these and shows the race.
class TimingDesk : public QObject {
    Q_OBJECT
public:
    TimingDesk(const Race& race, RaceRecorder& recorder, const Clock& clock,
               QObject* parent = nullptr);

    // Asked before the protocol is cleared: true clears it.
    void setClearQuestion(std::function<bool()> ask) { m_askClear = std::move(ask); }
    // Asked before a booked time changes by the operator's hand: a start,
    // finish, stop or false start undone or done again, a time typed over or
    // deleted. True goes on; without it, nothing of the kind is done.
    void setTimeQuestion(std::function<bool(const QString& question)> ask) {
        m_askTime = std::move(ask);
    }
    // Asked when a starter list taken over leaves out participants with
    // times: true removes them; without it, they are kept.
    void setRemoveQuestion(std::function<bool(const QString& question)> ask) {
        m_askRemove = std::move(ask);
    }

    // By button or key, stamped now; a locked barrier says so.
    void start(RunSource source);
    void finish(RunSource source);
    // By the light barriers, with the stamp of the line's change and how
    // uncertain it is; an uncertain stamp is booked and said.
    void barrier(BarrierCall call, Stamp stamp, Uncertainty uncertainty);
    // True when the start or finish was booked.
    bool startAt(Stamp stamp, RunSource source, Uncertainty uncertainty = {});
    bool finishAt(Stamp stamp, RunSource source, Uncertainty uncertainty = {});
    void stop();
    // The second click of a double-click on START (within `doubleClick`) is no false start.
    void falseStart(std::chrono::milliseconds doubleClick);
    void toggleLock(Barrier barrier);
    void chooseRun(Run run);
    // The car the next finish goes to; with several cars on the course, one of them.
    void pick(const QString& startNumber);

    // Several cars on the course at once, from the settings: changed as soon
    // as no car is on the course. The start order of Lauf2 with them.
    void setSeveralCars(bool on);
    void setStartOrder(StartOrder order) { m_order = order; }
    // The car the next start starts.
    void pickStarter(const QString& startNumber);
    // A car taken off the course: "NiZ" booked, or its run cancelled.
    void takeOff(const CarOnCourse& car, bool notFinished);
    // A finish given to another car, on the course or finished too; asks
    // first, naming both new times.
    void moveFinish(const FinishedCar& finish, const CarOnCourse& to);
    // A car on the course (with one car, the one out there) given the number
    // it really has; asks first where that number has a time in the car's
    // run already, as its finish would then go into a row of its own.
    void renumber(const CarOnCourse& car, const QString& to);
    // A time booked into the wrong run moved into another run of its row;
    // asks first where a time stands there, naming both.
    void moveTime(int row, Run from, Run to);

    // "Berechnen": every row with a start number, late entrants included.
    void compute(TieRule ties);
    // Asks first; true when cleared.
    bool clear();
    // A new protocol from a file: times waiting are offered for clearing
    // first, and the file is read whatever the answer; nothing read, nothing changed.
    void open(const std::function<std::optional<RaceEvents::NewProtocol>()>& read);
    // A race from a journal: asked like clearing first, and "Abbrechen" opens nothing.
    void openJournal(const std::function<std::optional<RaceEvents::NewProtocol>()>& read);
    // Merged by start number: no time is lost to a list taken over again.
    // Returns the participants with times the operator kept although the
    // list left them out.
    QList<ProtocolRow> takeOver(const QList<ProtocolRow>& starters,
                                const QStringList& startNumbers);
    void starterListClosed();
    void restore(const RaceEvents::NewProtocol& restored);

    void edit(int row, int column, const QString& oldText, const QString& text);
    void replace(const std::optional<RaceEvents::Replace>& replace);
    // "Satz löschen": only a row without a start number goes; for any other
    // the status bar says why it stays.
    void deleteRow(int row);
    void setTitle(const QString& title);
    // The protocol saved to `path`; `lost`, the texts the file could not keep
    // whole, said in the status bar.
    void saved(const QString& path, const QString& lost = {});

    // Ctrl+Z and Ctrl+Y: the last change taken back, the last taken back done again.
    void undo();
    void redo();

signals:
    // A word for the status bar, for `timeoutMs`.
    void said(const QString& text, int timeoutMs);
    // A finish was booked into this cell.
    void finishBooked(int column, int row);
    // A run was started.
    void started();
    // The protocol was replaced as a whole (cleared, opened, taken over, restored).
    void protocolReplaced();
    // The participants came from elsewhere (a file opened, a journal
    // restored): the starter list should show them.
    void participantsArrived();

private:
    enum class Clearing { NotAsked, Declined, Cleared };

    void record(const RaceEvent& event);
    // Clears after the question, where the protocol may be cleared.
    Clearing askAndClear();
    void replaceWith(const std::function<std::optional<RaceEvents::NewProtocol>()>& read);
    void takeBack(bool undo);
    // The first in the start order still to run; `fromTheTop` false keeps the
    // car picked while it still is.
    void offerFirstStarter(bool fromTheTop = true);
    void applySeveralCars();
    bool mayTakeBack(const UndoStep& step, bool undo);
    bool mayChangeTime(int row, int column, const QString& oldText, const QString& text);

    const Race& m_race;
    RaceRecorder& m_recorder;
    const Clock& m_clock;
    std::function<bool()> m_askClear;
    std::function<bool(const QString&)> m_askTime;
    std::function<bool(const QString&)> m_askRemove;
    StartOrder m_order = StartOrder::StarterList;
    bool m_severalCars = false; // as the settings want it
};
