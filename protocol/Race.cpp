/*
 * Keeps the race: protocol rows, header, offered start numbers and the state of the run. Changes
 * come in as events through apply(), which hands each to its change() overload; signals tell
 * listeners which cells or rows differ. Grid row r is m_rows[r - 1], and row 0 is the header. For
 * an undoable event the rows are recorded while it runs, so code must call rowToChange(),
 * keepRemoved() or rowsToBeReplaced() before it touches m_rows. Times are booked through one path,
 * bookTime(), which does not overwrite a booked cell.
 */
#include "Race.h"

#include "Ranking.h"
#include "platform/AppError.h"
#include "platform/OneLine.h"

#include <QScopeGuard>
#include <algorithm>
#include <utility>

namespace {

AppError outOfRange() {
    return AppError(QStringLiteral("Zeile oder Spalte außerhalb des Protokolls"));
}

} // namespace

QString carNumberText(const QString& startNumber) {
    return startNumber.isEmpty() ? QStringLiteral("ohne Nr.") : startNumber;
}

// A stamp older than the start counts as zero: start at 5000 ms and stamp at 4990 ms give 0, not
// -10.
std::chrono::milliseconds elapsedSince(Stamp start, Stamp stamp) {
    return std::max(std::chrono::milliseconds(0), stamp - start);
}

// The picked car if it is on the course, else the one that started first, as putOnCourse() keeps
// the list by start. The pointer leads into `course` and holds only until that list changes.
const CarOnCourse* RunState::matchedCar() const {
    if (course.isEmpty())
        return nullptr;
    for (const CarOnCourse& car : course)
        if (!pickedStartNumber.isEmpty() && car.startNumber == pickedStartNumber)
            return &car;
    return &course.first();
}

// With a single car timed, no entry stands in `course`; the car is put together from the start
// stamp and the picked number.
QList<CarOnCourse> RunState::cars() const {
    if (start)
        return {CarOnCourse{*start, startBootId, pickedStartNumber, run}};
    return course;
}

std::chrono::milliseconds RunState::elapsed(Stamp stamp) const {
    if (const CarOnCourse* car = matchedCar())
        return elapsedSince(car->start, stamp);
    // Without a car and without a start, the stamp is measured against itself and gives zero.
    return elapsedSince(start.value_or(stamp), stamp);
}

// Takes off every car whose start was stamped under another boot than `bootId` and returns their
// start numbers. A car without number adds an empty text, so the list's length still tells how
// many runs ended.
QStringList RunState::endRunsLostTo(const QString& bootId) {
    QStringList lost;
    if (start && startBootId != bootId) {
        lost << pickedStartNumber;
        start.reset();
        controls = controlsAfter(controls, RunEvent::Stop);
    }
    const qsizetype before = course.size();
    course.removeIf([&](const CarOnCourse& car) {
        if (car.bootId == bootId)
            return false;
        lost << car.startNumber;
        return true;
    });
    if (course.size() != before)
        carLeft(RunEvent::Stop);
    return lost;
}

// Called after the car is out of `course`: the controls move on only when it was the last one, as
// the others are still being timed.
void RunState::carLeft(RunEvent event) {
    if (course.isEmpty())
        controls = controlsAfter(controls, event);
}

Race::Race(QObject* parent)
    : Race(TieRule::RowOrder, parent) {}

// A new race has one empty data row, not none, so the grid has a row to type into.
Race::Race(TieRule ties, QObject* parent)
    : QObject(parent)
    , m_header(protocolHeader())
    , m_rows(1)
    , m_ties(ties) {}

void Race::apply(const RaceEvent& event) {
    // Runs on every way out, also when the event throws, so listeners hear applied() after a
    // refused event too.
    const auto done = qScopeGuard([this] { emit applied(); });
    if (!isUndoable(event)) {
        changeBy(event);
        return;
    }
    // The rows are left out here, since m_rowsBefore collects just those that change.
    const RaceContent before{m_header, {}, m_startNumbers, m_title, m_run, m_ties};
    // Named before the change, because the name is made from the header and rows as they are now.
    const QString name = stepName(event, m_header, m_rows);
    // An event applied from a slot of this one's signals keeps rows of its own.
    auto outer = std::exchange(m_rowsBefore, RowsBefore{});
    // Declared after `done`, so it runs before it: applied() goes out with the outer event's
    // record already back in place.
    const auto kept = qScopeGuard([&] { m_rowsBefore = std::move(outer); });
    changeBy(event); // throws before anything changed, and nothing is remembered
    // An event that yields no step leaves the redo side as it was; only a real step makes the
    // undone ones obsolete.
    if (auto step = undoStep(name, event, before, *m_rowsBefore, content())) {
        m_redo.clear();
        remember(std::move(step));
    }
}

void Race::changeBy(const RaceEvent& event) {
    std::visit([this](const auto& e) { change(e); }, event);
}

void Race::remember(std::optional<UndoStep> step) {
    if (!step)
        return;
    // Numbers come from one rising counter, shared with takeBack(), so no two steps carry the same
    // one. Beyond kUndoSteps the oldest step is dropped.
    step->id = ++m_stepsDone;
    m_undo.push_back(std::move(*step));
    if (qsizetype(m_undo.size()) > kUndoSteps)
        m_undo.pop_front();
}

// ---- undo and redo

// Undo and redo are one move in opposite directions: the step is taken
// back, and the step that would take that back goes to the other side.
void Race::change(const RaceEvents::Undo&) {
    takeBack(m_undo, m_redo, QStringLiteral("Nichts rückgängig zu machen"));
}

void Race::change(const RaceEvents::Redo&) {
    takeBack(m_redo, m_undo, QStringLiteral("Nichts zu wiederholen"));
}

void Race::takeBack(std::deque<UndoStep>& from, std::deque<UndoStep>& to, const QString& none) {
    if (from.empty())
        throw AppError(none);
    const UndoStep step = std::move(from.back());
    from.pop_back();
    // content() is read before setContent() replaces it, as the reverse step has to lead back to
    // exactly this state.
    TakenBack back = undone(step, content());
    setContent(back.content);
    m_unsaved = true;
    UndoStep reverse = std::move(back.reverse);
    reverse.id = ++m_stepsDone;
    to.push_back(std::move(reverse));
}

RaceContent Race::content() const {
    return {m_header, m_rows, m_startNumbers, m_title, m_run, m_ties};
}

// Rows as many as before change in place, so that the grid keeps its place.
void Race::setContent(const RaceContent& c) {
    m_noneRanked = false;
    // Equal counts need only a change of cells; any other count goes through setRows() and resets
    // the grid's rows.
    if (c.rows.size() == m_rows.size()) {
        m_rows = c.rows;
        if (!m_rows.isEmpty())
            emit cellsChanged(1, rowCount() - 1, 0, Column::Count - 1);
    } else {
        setRows(c.rows);
    }
    setHeader(c.header);
    if (c.startNumbers != m_startNumbers) {
        m_startNumbers = c.startNumbers;
        emit startNumbersChanged();
    }
    if (c.title != m_title) {
        m_title = c.title;
        emit titleChanged();
    }
    // The run and the tie rule have no signal here; applied(), which follows from apply(), covers
    // them.
    m_run = c.run;
    m_ties = c.ties;
}

QString Race::cell(int column, int row) const {
    if (column < 0 || column >= Column::Count || row < 0 || row >= rowCount())
        throw outOfRange();
    // value() gives an empty text where the header is short; the range check above has already
    // ruled out a bad column.
    return row == 0 ? m_header.value(column) : m_rows[row - 1].text(column);
}

QString Race::nameOf(const QString& startNumber) const {
    // An empty number matches nothing; otherwise it would find the first row without start number.
    for (const ProtocolRow& row : m_rows)
        if (!startNumber.isEmpty() && row.startNumber == startNumber)
            return row.name;
    return QString();
}

bool Race::isUnassignedRow(int row) const {
    // More than 2 means the header and at least two data rows: a sole data row does not count as
    // unassigned, so DeleteRow cannot empty the protocol.
    return rowCount() > 2 && row >= 1 && row < rowCount() && m_rows[row - 1].isUnassigned();
}

QList<QStringList> Race::texts() const {
    return protocolTexts(m_header, m_rows);
}

// ---- the run

void Race::change(const RaceEvents::Start& e) {
    if (m_run.severalCars) {
        // Oldest start first: a barrier's stamp may be older than a key's booked before it.
        putOnCourse(CarOnCourse{e.stamp, e.bootId, e.startNumber, m_run.run});
        m_run.nextStarter = e.next;
    } else {
        m_run.start = e.stamp;
        m_run.startBootId = e.bootId;
        m_run.lastTime = RaceTime::fromHundredths(0);
    }
    // Totals and places no longer fit once a new run starts. m_noneRanked remembers that both
    // columns are already empty, so later starts skip the search through all rows.
    const bool ranked =
        !m_noneRanked && std::any_of(m_rows.cbegin(), m_rows.cend(), [](const ProtocolRow& row) {
            return !row.total.isEmpty() || !row.place.isEmpty();
        });
    m_noneRanked = true;
    if (ranked) {
        // All rows are about to change, so the whole list is kept at once rather than row by row.
        rowsToBeReplaced();
        for (ProtocolRow& row : m_rows) {
            row.total = RaceTime();
            row.place.clear();
        }
    }
    emit cellsChanged(1, rowCount() - 1, Column::Total, Column::Place);
    setHeader(protocolHeader());
    setControls(RunEvent::Start);
    m_run.controls.start = m_run.controls.start || m_run.severalCars; // the next may follow
}

// The time already booked for this number in this run. Nothing comes back both when the cell is
// free and when no row carries the number; bookTime() tells these apart by whether it finds a row
// to write.
std::optional<QString> Race::heldTime(const QString& startNumber, Run run) const {
    if (startNumber.isEmpty())
        return std::nullopt;
    const int column = runColumnOf(run);
    for (const ProtocolRow& row : m_rows)
        if (!startNumber.isEmpty() && row.startNumber == startNumber && !row.text(column).isEmpty())
            return row.text(column);
    return std::nullopt;
}

// Never lost: a time whose start number no row carries, or whose cell is
// booked already, goes into a new row without one. Returns the start number
// it was booked to.
QString Race::bookTime(const QString& wanted, Run run, const RaceTime& time) {
    if (m_rows.isEmpty())
        appendRow();
    const int column = runColumnOf(run);
    // If 12 already has a time in Lauf1, the number becomes empty here, the loop below is skipped,
    // and the second time goes into a new row.
    const QString startNumber = heldTime(wanted, run) ? QString() : wanted;
    bool written = false;
    // Runs on after a match: if several rows carry the number, each gets the time.
    for (int r = 1; r < rowCount() && !startNumber.isEmpty(); ++r) {
        if (m_rows.at(r - 1).startNumber != startNumber)
            continue;
        rowToChange(r - 1).time(column) = time;
        emit cellsChanged(r, r, column, column);
        written = true;
    }
    if (!written) {
        const int r = appendRow();
        rowToChange(r - 1).time(column) = time;
        emit cellsChanged(r, r, column, column);
    }
    m_unsaved = true;
    return startNumber;
}

void Race::change(const RaceEvents::Finish& e) {
    // The car first: a finish for one that is not on the course changes nothing.
    const auto car = e.carStart ? std::optional(takeCar(*e.carStart, e.startNumber)) : std::nullopt;
    const QString startNumber = bookTime(e.startNumber, e.run, e.time);
    m_run.lastTime = e.time;
    m_run.lastFinisher = Finisher{startNumber, e.time};
    m_run.pickedStartNumber.clear();
    // Without a car from the course this was single-car timing: the one start is used up and the
    // controls move on at once.
    if (!car) {
        m_run.start.reset();
        setControls(RunEvent::Finish);
        return;
    }
    m_run.finished.append(FinishedCar{*car, e.stamp, e.time});
    // Only the latest kFinishesKept finishes stay; planMove() refuses to move one that has dropped
    // out.
    if (m_run.finished.size() > RunState::kFinishesKept)
        m_run.finished.removeFirst();
    m_run.carLeft(RunEvent::Finish);
}

// Finds the car by start stamp and number together, since cars without number differ only by their
// start. Throws before it changes anything; a pick of this car ends with it.
CarOnCourse Race::takeCar(Stamp start, const QString& startNumber) {
    for (qsizetype i = 0; i < m_run.course.size(); ++i)
        if (m_run.course.at(i).is(start, startNumber)) {
            if (m_run.pickedStartNumber == startNumber)
                m_run.pickedStartNumber.clear();
            return m_run.course.takeAt(i);
        }
    throw AppError(QStringLiteral("Kein solches Fahrzeug auf der Strecke"));
}

void Race::putOnCourse(const CarOnCourse& car) {
    // upper_bound puts a car behind those with the same stamp: a start at 20 joining 10, 20, 30
    // goes to third place, after the other 20.
    const auto at =
        std::upper_bound(m_run.course.begin(), m_run.course.end(), car.start,
                         [](Stamp stamp, const CarOnCourse& c) { return stamp < c.start; });
    m_run.course.insert(at, car);
}

// A run ended without a time ends its pick too: the next car is picked anew,
// so that no time goes to a car that did not run.
void Race::change(const RaceEvents::Stop& e) {
    m_run.start.reset();
    m_run.pickedStartNumber.clear();
    m_run.lastTime = e.time;
    setControls(RunEvent::Stop);
}

// With several cars, the latest start is taken back: its car is the next to start again.
void Race::change(const RaceEvents::FalseStart&) {
    if (m_run.severalCars) {
        if (m_run.course.isEmpty())
            return;
        // The list is ordered by start, so the last entry is the latest start.
        const CarOnCourse car = takeCar(m_run.course.last().start, m_run.course.last().startNumber);
        // A car without number leaves the next starter as chosen.
        if (!car.startNumber.isEmpty())
            m_run.nextStarter = car.startNumber;
        m_run.carLeft(RunEvent::FalseStart);
        return;
    }
    m_run.start.reset();
    m_run.pickedStartNumber.clear();
    m_run.lastTime = RaceTime::fromHundredths(0);
    setControls(RunEvent::FalseStart);
}

void Race::change(const RaceEvents::ChooseRun& e) {
    m_run.run = e.run;
}

void Race::change(const RaceEvents::SetLock& e) {
    (e.barrier == Barrier::Start ? m_run.startLocked : m_run.finishLocked) = e.locked;
}

void Race::change(const RaceEvents::PickStartNumber& e) {
    m_run.pickedStartNumber = e.startNumber;
}

void Race::change(const RaceEvents::PickStarter& e) {
    m_run.nextStarter = e.startNumber;
}

// Between runs only; what could be taken back belongs to the other way of timing.
void Race::change(const RaceEvents::SetSeveralCars& e) {
    if (m_run.carOnCourse())
        throw AppError(QStringLiteral("Erst wenn kein Fahrzeug auf der Strecke ist"));
    m_run.severalCars = e.on;
    m_run.nextStarter.clear();
    m_run.finished.clear();
    m_undo.clear();
    m_redo.clear();
}

void Race::change(const RaceEvents::TakeOff& e) {
    const CarOnCourse car = takeCar(e.carStart, e.startNumber);
    // The mark is booked like a time: if the car's cell is taken, it goes into a row of its own
    // and replaces nothing.
    if (e.notFinished)
        bookTime(car.startNumber, car.run, RaceTime::fromMark(RunMark::NotFinished));
    m_run.carLeft(RunEvent::Stop);
}

// Works out where both sides of a move stand, or throws with the reason, without changing
// anything. `from` and `other` index the finishes; `other` is -1 when the target car is still on
// the course. The rows are grid rows.
Race::MovePlan Race::planMove(const RaceEvents::MoveFinish& e) const {
    const auto finishOf = [&](Stamp start, const QString& number) {
        for (qsizetype i = 0; i < m_run.finished.size(); ++i)
            if (m_run.finished.at(i).car.is(start, number))
                return i;
        return qsizetype(-1);
    };
    MovePlan plan;
    plan.from = finishOf(e.fromStart, e.fromNumber);
    // The stamp is compared too: if this car's finish has been exchanged since the operator saw
    // it, the move is refused.
    if (plan.from < 0 || m_run.finished.at(plan.from).finish != e.finish)
        throw AppError(QStringLiteral("Diese Zielzeit kann nicht mehr verschoben werden"));
    const FinishedCar& moved = m_run.finished.at(plan.from);
    plan.other = finishOf(e.toStart, e.toNumber);
    if (plan.other == plan.from)
        throw AppError(QStringLiteral("Die Zielzeit gehört schon zu diesem Fahrzeug"));
    plan.movedRow = bookedRow(moved);
    if (plan.other >= 0) {
        plan.otherRow = bookedRow(m_run.finished.at(plan.other));
        return plan;
    }
    const auto car =
        std::find_if(m_run.course.cbegin(), m_run.course.cend(),
                     [&](const CarOnCourse& c) { return c.is(e.toStart, e.toNumber); });
    if (car == m_run.course.cend())
        throw AppError(QStringLiteral("Kein solches Fahrzeug auf der Strecke"));
    if (car->bootId != moved.car.bootId)
        throw AppError(QStringLiteral("Das Fahrzeug ist seit einem Neustart des Rechners "
                                      "unterwegs; die Zeiten sind nicht vergleichbar"));
    return plan;
}

void Race::checkMove(const RaceEvents::MoveFinish& e) const {
    // Only the refusals matter here; the plan is dropped, and change() makes its own from the
    // state at that time.
    planMove(e);
}

void Race::change(const RaceEvents::MoveFinish& e) {
    const MovePlan plan = planMove(e); // everything found before anything changes
    // A copy, as the entry is overwritten below while its car and stamp are still needed.
    const FinishedCar moved = m_run.finished.at(plan.from);
    const auto finishAt = [&](const CarOnCourse& car, Stamp finish) {
        // Each car is timed from its own start. A started at 0 s and finished at 60 s, B started
        // at 10 s and finished at 75 s: after the exchange A has 75 s and B has 50 s.
        const RaceTime time = RaceTime::booked(elapsedSince(car.start, finish));
        bookTime(car.startNumber, car.run, time);
        return FinishedCar{car, finish, time};
    };
    if (plan.other >= 0) { // two finishes change places
        const FinishedCar second = m_run.finished.at(plan.other);
        // Both cells are emptied before either is booked; otherwise heldTime() would find the old
        // time and send the new one to a row without number.
        const bool removed = clearBooked(moved, plan.movedRow);
        clearBooked(second,
                    removed && plan.otherRow > plan.movedRow ? plan.otherRow - 1 : plan.otherRow);
        // The stamps keep their places in the list and only the cars change, so the list stays in
        // order of finishing.
        m_run.finished[plan.from] = finishAt(second.car, moved.finish);
        m_run.finished[plan.other] = finishAt(moved.car, second.finish);
    } else {
        const CarOnCourse car = takeCar(e.toStart, e.toNumber);
        clearBooked(moved, plan.movedRow);
        m_run.finished[plan.from] = finishAt(car, moved.finish);
        // The car that loses its finish is on the course again, sorted in by its old start.
        putOnCourse(moved.car);
    }
    // The last finish may be one of those just changed, so the time and finisher on show are taken
    // anew from the list.
    const FinishedCar& last = m_run.finished.last();
    m_run.lastTime = last.time;
    m_run.lastFinisher = Finisher{last.car.startNumber, last.time};
    m_unsaved = true;
}

void Race::checkRenumber(const RaceEvents::RenumberCar& e) const {
    if (e.to.isEmpty())
        throw AppError(QStringLiteral("Keine Startnummer gewählt"));
    // cars() covers both ways of timing, so the checks below hold for the single car as well.
    const QList<CarOnCourse> cars = m_run.cars();
    if (std::none_of(cars.cbegin(), cars.cend(),
                     [&](const CarOnCourse& car) { return car.is(e.carStart, e.from); }))
        throw AppError(QStringLiteral("Kein solches Fahrzeug auf der Strecke"));
    if (e.to == e.from)
        throw AppError(QStringLiteral("Das Fahrzeug hat schon die Startnummer %1").arg(e.to));
    if (std::any_of(cars.cbegin(), cars.cend(),
                    [&](const CarOnCourse& car) { return car.startNumber == e.to; }))
        throw AppError(QStringLiteral("Startnummer %1 ist schon auf der Strecke").arg(e.to));
}

// The pick follows the car: the next finish goes to it as before.
void Race::change(const RaceEvents::RenumberCar& e) {
    checkRenumber(e);
    // A single car has no entry in `course`; the pick is its number, so changing the pick
    // renumbers it. With several cars the pick changes only if it named this car, and an empty
    // number names none.
    if (!m_run.severalCars || (!e.from.isEmpty() && m_run.pickedStartNumber == e.from))
        m_run.pickedStartNumber = e.to;
    for (CarOnCourse& car : m_run.course)
        if (car.is(e.carStart, e.from))
            car.startNumber = e.to;
}

// `time` and `replaced` are the texts the operator saw. Both cells must still show them, or the
// move would carry off or overwrite something nobody looked at. An empty `replaced` stands for a
// free target cell.
void Race::checkTimeMove(const RaceEvents::MoveTime& e) const {
    if (e.row < 1 || e.row >= rowCount())
        throw outOfRange();
    if (e.from == e.to)
        throw AppError(QStringLiteral("Die Zeit steht schon in %1").arg(runName(e.to)));
    const ProtocolRow& row = m_rows.at(e.row - 1);
    // What the cells hold now, said against what the operator saw.
    const auto changed = [](Run run, const QString& seen, const QString& now) {
        return now.isEmpty() ? QStringLiteral("In %1 steht nicht mehr %2").arg(runName(run), seen)
                             : QStringLiteral("In %1 steht inzwischen %2").arg(runName(run), now);
    };
    if (e.time.isEmpty())
        throw AppError(QStringLiteral("In %1 steht keine Zeit").arg(runName(e.from)));
    if (const QString time = row.text(runColumnOf(e.from)); time != e.time)
        throw AppError(changed(e.from, e.time, time));
    if (const QString there = row.text(runColumnOf(e.to)); there != e.replaced)
        throw AppError(changed(e.to, e.replaced, there));
}

void Race::change(const RaceEvents::MoveTime& e) {
    checkTimeMove(e);
    // Asked for once: the row is recorded as it was before both cells change, so undo brings back
    // the two together.
    ProtocolRow& row = rowToChange(e.row - 1);
    row.setText(runColumnOf(e.to), e.time);
    row.setText(runColumnOf(e.from), QString());
    m_unsaved = true;
    // The signal needs the lower column first: a move from Lauf2 to Vorlauf reports columns 4 to
    // 6, Lauf1 between them included.
    emit cellsChanged(e.row, e.row, runColumnOf(std::min(e.from, e.to)),
                      runColumnOf(std::max(e.from, e.to)));
}

// The row a finish stands in: its car's, or one without start number that holds its time.
int Race::bookedRow(const FinishedCar& f) const {
    const int column = runColumnOf(f.car.run);
    const QString time = f.time.text();
    for (int r = 1; r < rowCount() && !f.car.startNumber.isEmpty(); ++r)
        if (m_rows.at(r - 1).startNumber == f.car.startNumber &&
            m_rows.at(r - 1).text(column) == time)
            return r;
    // From the bottom up, because bookTime() appends its rows: of several unassigned rows with the
    // same time, the newest is taken.
    for (int r = rowCount() - 1; r >= 1; --r)
        if (m_rows.at(r - 1).isUnassigned() && m_rows.at(r - 1).text(column) == time)
            return r;
    throw AppError(QStringLiteral("Die Zeit %1 steht nicht mehr im Protokoll; bitte von Hand "
                                  "ändern")
                       .arg(time));
}

bool Race::isEmptyUnassigned(int row) const {
    const QStringList texts = m_rows.at(row - 1).texts();
    // As in isUnassignedRow(), the last remaining data row stays even when it is empty.
    return rowCount() > 2 && m_rows.at(row - 1).isUnassigned() &&
           std::all_of(texts.cbegin(), texts.cend(), [](const QString& t) { return t.isEmpty(); });
}

// A row without start number that held nothing else goes with it: true then.
bool Race::clearBooked(const FinishedCar& f, int row) {
    const int column = runColumnOf(f.car.run);
    rowToChange(row - 1).time(column) = RaceTime();
    emit cellsChanged(row, row, column, column);
    m_unsaved = true;
    if (!isEmptyUnassigned(row))
        return false;
    emit rowAboutToBeRemoved(row);
    // Has to come before removeAt(): the record takes its copy of the row from the list.
    keepRemoved(row - 1);
    m_rows.removeAt(row - 1);
    emit rowRemoved();
    return true;
}

void Race::change(const RaceEvents::StarterListClosed&) {
    setControls(RunEvent::StarterListClosed);
}

void Race::change(const RaceEvents::Saved&) {
    m_unsaved = false;
}

void Race::setControls(RunEvent event) {
    m_run.controls = controlsAfter(m_run.controls, event);
}

// ---- the protocol

void Race::change(const RaceEvents::EditCell& e) {
    if (e.row == 0) {
        if (e.column < 0 || e.column >= Column::Count)
            throw outOfRange();
        QStringList header = m_header;
        header[e.column] = oneLine(e.text);
        setHeader(header);
        m_unsaved = true;
        return;
    }
    // Copied before setText(), which may overwrite this very number. dataRow() also refuses a row
    // out of range before anything changes.
    const QString before = dataRow(e.row).startNumber;
    dataRow(e.row).setText(e.column, e.text);
    mayBeRanked(e.column);
    m_unsaved = true;
    emit cellsChanged(e.row, e.row, e.column, e.column);
    if (e.column == Column::StartNumber)
        offerStartNumber(before, m_rows.at(e.row - 1).startNumber);
}

// A start number typed into the protocol is offered for the finish (a late
// entrant); one no row carries any more is offered no longer.
void Race::offerStartNumber(const QString& before, const QString& after) {
    QStringList numbers = m_startNumbers;
    // The row already holds its new number here, so a match means another row carries the old one.
    // Typing 21 over 12 drops 12 unless it is found elsewhere and adds 21 at the end; numbers
    // already offered are not added twice.
    const bool stillCarried =
        std::any_of(m_rows.cbegin(), m_rows.cend(),
                    [&](const ProtocolRow& r) { return r.startNumber == before; });
    if (!before.isEmpty() && !stillCarried)
        numbers.removeAll(before);
    if (!after.isEmpty() && !numbers.contains(after))
        numbers << after;
    if (numbers == m_startNumbers)
        return;
    m_startNumbers = numbers;
    emit startNumbersChanged();
}

void Race::change(const RaceEvents::Replace& e) {
    if (!isUnassignedRow(e.row) || e.startNumber.isEmpty())
        return;
    const QString text = cell(e.column, e.row);
    for (int r = 1; r < rowCount(); ++r) {
        // The source row has no number and `startNumber` is not empty, so the row never copies
        // onto itself.
        if (m_rows.at(r - 1).startNumber != e.startNumber)
            continue;
        rowToChange(r - 1).setText(e.column, text);
        mayBeRanked(e.column);
        m_unsaved = true;
        emit cellsChanged(r, r, e.column, e.column);
    }
}

void Race::change(const RaceEvents::DeleteRow& e) {
    if (!isUnassignedRow(e.row))
        return;
    emit rowAboutToBeRemoved(e.row);
    keepRemoved(e.row - 1);
    m_rows.removeAt(e.row - 1);
    m_unsaved = true;
    emit rowRemoved();
}

void Race::change(const RaceEvents::Compute& e) {
    int participants = e.participants;
    QList<ProtocolRow> rows = m_rows;
    if (participants == kEveryParticipant) {
        // Rows without number move behind the others and both groups keep their order: 5, none, 7
        // becomes 5, 7, none, with 2 participants. computePlaces() gets the participants as the
        // first rows of the list.
        const auto unnumbered = std::stable_partition(
            rows.begin(), rows.end(), [](const ProtocolRow& row) { return !row.isUnassigned(); });
        participants = int(unnumbered - rows.begin());
    }
    // Works on the copy: if it throws, m_rows and the undo record are still untouched.
    computePlaces(rows, participants, e.ties); // all or nothing
    rowsToBeReplaced();
    m_rows = rows;
    m_noneRanked = false;
    m_ties = e.ties;
    m_unsaved = true;
    if (participants > 0)
        emit cellsChanged(1, rowCount() - 1, 0, Column::Count - 1);
}

void Race::change(const RaceEvents::SetTitle& e) {
    m_title = e.title;
    emit titleChanged();
}

void Race::change(const RaceEvents::NewProtocol& e) {
    // Worked out first, since without a run in the event the new state is derived from the present
    // one.
    m_run = runAfter(e);
    m_unsaved = unsavedAfter(e);
    setRows(e.rows); // read through ProtocolRow::setText: one line each already
    setHeader(e.header);
    m_startNumbers = e.startNumbers;
    // An event without a tie rule leaves the one in force.
    m_ties = e.ties.value_or(m_ties);
    emit startNumbersChanged();
    if (e.kind == NewProtocolKind::Restored || e.kind == NewProtocolKind::Snapshot) {
        m_title = e.title;
        emit titleChanged();
        m_undo.clear(); // what came before the restore is not known here
        m_redo.clear();
    }
}

RunState Race::runAfter(const RaceEvents::NewProtocol& e) const {
    // A run state that comes with the event is taken whole; otherwise the present one goes on,
    // without its pick.
    if (e.run)
        return *e.run;
    RunState run = m_run;
    run.pickedStartNumber.clear();
    if (e.kind == NewProtocolKind::Cleared) {
        run.lastTime = RaceTime::fromHundredths(0);
        run.lastFinisher.reset();
        run.controls = controlsAfter(run.controls, RunEvent::Cleared);
    } else if (e.kind != NewProtocolKind::StartersTakenOver) {
        // Opened, or restored from a journal that did not keep the run's state.
        run.controls = controlsAfter(run.controls, RunEvent::ProtocolOpened);
    }
    return run;
}

// A starter list taken over is not in any file yet, and a cleared protocol
// has nothing to lose.
bool Race::unsavedAfter(const RaceEvents::NewProtocol& e) {
    switch (e.kind) {
    case NewProtocolKind::StartersTakenOver:
        return true;
    case NewProtocolKind::Restored:
    case NewProtocolKind::Snapshot:
    case NewProtocolKind::Opened: // a file is saved as it stands; a journal's race is in no file
        return e.unsaved;
    case NewProtocolKind::Cleared:
        break;
    }
    return false;
}

ProtocolRow& Race::dataRow(int row) {
    if (row < 1 || row >= rowCount())
        throw outOfRange();
    // Counts as a change for undo, so this is the way to a row about to be written; cell() reads
    // without recording.
    return rowToChange(row - 1);
}

ProtocolRow& Race::rowToChange(qsizetype index) {
    // Nothing is recorded outside an undoable event, nor once the whole list is kept.
    if (m_rowsBefore && !m_rowsBefore->all) {
        RowsBefore& kept = *m_rowsBefore;
        // Only the first change of a row is kept, as it holds the original. The search starts
        // after the last insertion or removal, because index 3 may be another row since then.
        if (std::none_of(kept.changes.cbegin() + kept.sinceShape, kept.changes.cend(),
                         [index](const RowChange& c) { return c.index == index; }))
            kept.changes.append({RowChange::Changed, index, m_rows.at(index)});
    }
    return m_rows[index];
}

void Race::rowsToBeReplaced() {
    if (m_rowsBefore && !m_rowsBefore->all) {
        // The rows as they were: the changes so far taken back on a copy.
        QList<ProtocolRow> all = m_rows;
        // Afterwards `all` stands for the state before the event and replaces the single changes;
        // later calls in the same event add nothing.
        takeBackRows(m_rowsBefore->changes, all);
        m_rowsBefore->all = all;
        m_rowsBefore->changes.clear();
    }
}

void Race::keepShape(RowChange::Kind kind, qsizetype index) {
    if (!m_rowsBefore || m_rowsBefore->all)
        return;
    m_rowsBefore->changes.append(
        {kind, index, kind == RowChange::Removed ? m_rows.at(index) : ProtocolRow()});
    // Marks where the row numbers begin to count anew; rowToChange() compares only with entries
    // from here on.
    m_rowsBefore->sinceShape = m_rowsBefore->changes.size();
}

void Race::keepRemoved(qsizetype index) {
    keepShape(RowChange::Removed, index);
}

int Race::appendRow() {
    // The count before appending is the new row's grid number: with 3 data rows it is 4, and its
    // index in m_rows is 3.
    const int row = rowCount();
    emit rowsAboutToBeInserted(row, row);
    keepShape(RowChange::Inserted, m_rows.size());
    m_rows.append(ProtocolRow());
    emit rowsInserted();
    return row;
}

void Race::setRows(const QList<ProtocolRow>& rows) {
    emit rowsAboutToBeReset();
    rowsToBeReplaced();
    m_rows = rows;
    m_noneRanked = false;
    emit rowsReset();
}

void Race::mayBeRanked(int column) {
    // False means "not known", so the next start looks through the rows again. Any new way of
    // writing a total or place must reset it, or old places would outlive that start.
    if (column == Column::Total || column == Column::Place)
        m_noneRanked = false;
}

void Race::setHeader(const QStringList& header) {
    // `header` must not be m_header itself, which is emptied before it is read; EditCell passes a
    // changed copy. The result has nine one-line texts: missing ones are empty, extra ones
    // dropped.
    m_header.clear();
    for (int c = 0; c < Column::Count; ++c)
        m_header << oneLine(header.value(c));
    emit headerChanged();
}

// One empty row takes the place of the data, while the start numbers stay on offer for the finish.
RaceEvents::NewProtocol clearedProtocol(const Race& race) {
    return {NewProtocolKind::Cleared, QStringLiteral("Protokoll gelöscht"),
            protocolHeader(),         {ProtocolRow()},
            race.startNumbers(),      race.title()};
}
