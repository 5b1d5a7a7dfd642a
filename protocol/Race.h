#pragma once

#include "RaceEvent.h"
#include "UndoStep.h"

#include <deque>

#include <QObject>
#include <optional>

// The race: the protocol (header, rows, the start numbers offered for the
// finish, the title) and the run's state. apply() is the only code that
// changes it; the views follow its signals. Rows are counted as the grid
// counts them: the header is row 0, the data rows 1 and up.
class Race : public QObject {
    Q_OBJECT
public:
    explicit Race(QObject* parent = nullptr);
    // A race whose equal totals are placed by `ties` until its first "Berechnen".
    explicit Race(TieRule ties, QObject* parent = nullptr);

    // Throws AppError where the event does not fit the race (a row that is
    // not there) or where "Berechnen" meets a text it cannot read; what was
    // done before stays done, as the operator saw it.
    void apply(const RaceEvent& event);

    const QStringList& header() const { return m_header; }
    const QList<ProtocolRow>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()) + 1; }
    QString cell(int column, int row) const;
    // A data row without start number, with another data row beside it: what
    // "Ersetzen" and "Satz löschen" work on.
    bool isUnassignedRow(int row) const;
    const QStringList& startNumbers() const { return m_startNumbers; }
    // The name of the participant with this start number; empty for none.
    QString nameOf(const QString& startNumber) const;
    // What a finish for `startNumber` in `run` meets in its cell, if anything:
    // a time (or a mark) there is never overwritten, the finish gets a row of
    // its own without start number.
    std::optional<QString> heldTime(const QString& startNumber, Run run) const;
    const QString& title() const { return m_title; }
    // How equal totals are placed: as the last "Berechnen" placed them, or
    // as the protocol opened or restored came. Every ranking of the race
    // (the live results, the result list, the certificates, the scoreboard)
    // follows it, so that they agree with the protocol's places.
    TieRule ties() const { return m_ties; }
    // Throws AppError, saying why, where a finish can no longer be moved so:
    // asked before it is journalled.
    void checkMove(const RaceEvents::MoveFinish& move) const;
    // The same for a car renumbered and a time moved to another run.
    void checkRenumber(const RaceEvents::RenumberCar& renumber) const;
    void checkTimeMove(const RaceEvents::MoveTime& move) const;
    const RunState& run() const { return m_run; }
    // The run's state once `event` is applied: what a journal begun with it records.
    RunState runAfter(const RaceEvents::NewProtocol& event) const;
    // Changes to the protocol that its file does not have yet: since it was
    // last saved, opened or cleared. "Ungespeichert" once `event` is applied.
    bool unsaved() const { return m_unsaved; }
    static bool unsavedAfter(const RaceEvents::NewProtocol& event);
    // The whole protocol as text, header first: what the files and printouts show.
    QList<QStringList> texts() const;

    // What an undo would take back and a redo do again; null when there is
    // nothing. A restore begins the history anew; the oldest steps beyond
    // kUndoSteps are forgotten.
    const UndoStep* nextUndo() const { return m_undo.empty() ? nullptr : &m_undo.back(); }
    const UndoStep* nextRedo() const { return m_redo.empty() ? nullptr : &m_redo.back(); }
    static constexpr qsizetype kUndoSteps = 1000;
    // Counts the steps done, taken back and done again: tells whether an event was one.
    quint64 stepsDone() const { return m_stepsDone; }

signals:
    void headerChanged();
    void cellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowAboutToBeRemoved(int row);
    void rowRemoved();
    void rowsAboutToBeReset();
    void rowsReset();
    void startNumbersChanged();
    void titleChanged();
    // After every event, once it is done: the run's state may have changed with any.
    void applied();

private:
    void change(const RaceEvents::Start& e);
    void change(const RaceEvents::Finish& e);
    void change(const RaceEvents::Stop& e);
    void change(const RaceEvents::FalseStart& e);
    void change(const RaceEvents::EditCell& e);
    void change(const RaceEvents::Replace& e);
    void change(const RaceEvents::DeleteRow& e);
    void change(const RaceEvents::Compute& e);
    void change(const RaceEvents::SetTitle& e);
    void change(const RaceEvents::ChooseRun& e);
    void change(const RaceEvents::SetLock& e);
    void change(const RaceEvents::PickStartNumber& e);
    void change(const RaceEvents::StarterListClosed& e);
    void change(const RaceEvents::PickStarter& e);
    void change(const RaceEvents::SetSeveralCars& e);
    void change(const RaceEvents::TakeOff& e);
    void change(const RaceEvents::MoveFinish& e);
    void change(const RaceEvents::RenumberCar& e);
    void change(const RaceEvents::MoveTime& e);
    void change(const RaceEvents::Saved& e);
    void change(const RaceEvents::Undo& e);
    void change(const RaceEvents::Redo& e);
    void change(const RaceEvents::NewProtocol& e);
    void changeBy(const RaceEvent& event);
    void remember(std::optional<UndoStep> step);
    void takeBack(std::deque<UndoStep>& from, std::deque<UndoStep>& to, const QString& none);
    RaceContent content() const;
    void setContent(const RaceContent& content);

    QString bookTime(const QString& startNumber, Run run, const RaceTime& time);
    CarOnCourse takeCar(Stamp start, const QString& startNumber);
    void putOnCourse(const CarOnCourse& car);
    int bookedRow(const FinishedCar& finish) const;
    struct MovePlan {
        qsizetype from = -1, other = -1;
        int movedRow = 0, otherRow = 0;
    };
    MovePlan planMove(const RaceEvents::MoveFinish& move) const;
    bool isEmptyUnassigned(int row) const;
    bool clearBooked(const FinishedCar& finish, int row);

    ProtocolRow& dataRow(int row);
    // Every change of the rows goes through these, so that the undo step
    // keeps what they were without copying every row for every event.
    ProtocolRow& rowToChange(qsizetype index);
    void rowsToBeReplaced();
    void keepShape(RowChange::Kind kind, qsizetype index); // before a row is inserted or removed
    void keepRemoved(qsizetype index);
    int appendRow();
    void setRows(const QList<ProtocolRow>& rows);
    void setHeader(const QStringList& header);
    void mayBeRanked(int column); // after a cell of `column` was written
    void setControls(RunEvent event);
    void offerStartNumber(const QString& before, const QString& after);

    QStringList m_header;
    QList<ProtocolRow> m_rows;
    QStringList m_startNumbers;
    QString m_title;
    TieRule m_ties = TieRule::RowOrder;
    RunState m_run;
    bool m_unsaved = false;
    std::deque<UndoStep> m_undo, m_redo;
    quint64 m_stepsDone = 0;
    std::optional<RowsBefore> m_rowsBefore; // kept while an undoable event is applied
    // Known that no row holds a total or a place, so that a start need not
    // look through every row of a long protocol.
    bool m_noneRanked = false;
};

// "Protokoll gelöscht": the header and one empty row; the start numbers and the title stay.
RaceEvents::NewProtocol clearedProtocol(const Race& race);
