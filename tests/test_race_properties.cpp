// Random races at the timing table, without a window: the operator's and the
// barriers' commands through the timing desk, crashes and restores from the
// journal, checked against rules written out here rather than taken from the
// model's own code.

#include "CoreTestSupport.h"
#include "journal/JournalReplay.h"
#include "journal/RaceJournal.h"
#include "journal/RaceRecorder.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "protocol/Race.h"
#include "protocol/Standings.h"
#include "protocol/UndoStep.h"
#include "timing/TimingDesk.h"

#include <memory>
#include <random>

namespace {

// Time stands still until advance() is called and the boot id changes only in reboot(), so a race
// depends on nothing but its seed. The milliseconds run on across a reboot; only the id tells
// stamps from before it and after it apart.
class StepClock final : public Clock {
public:
    qint64 nowMs() const override { return m_now; }
    QString bootId() const override { return m_boot; }
    void advance(qint64 ms) { m_now += ms; }
    // The counter is raised before it is used, so the first restart gives "Neustart 1", each later
    // one another text, and none equals the first session's id.
    void reboot() { m_boot = QStringLiteral("Neustart %1").arg(++m_boots); }

private:
    qint64 m_now = 5'000'000;
    QString m_boot = QStringLiteral("Sitzung");
    int m_boots = 0;
};

// A booked time as the clock shows it, worked out here: hundredths cut from
// the milliseconds, whole hours dropped.
QString bookedText(qint64 ms) {
    // 360000 hundredths are one hour. 83,456 ms become 8345 hundredths, which show as "01.23,45";
    // 3,600,000 ms show as "00.00,00" again. A negative difference counts as zero.
    const qint64 h = (std::max<qint64>(0, ms) / 10) % 360000;
    return QStringLiteral("%1.%2,%3")
        .arg(h / 6000, 2, 10, QLatin1Char('0'))
        .arg(h % 6000 / 100, 2, 10, QLatin1Char('0'))
        .arg(h % 100, 2, 10, QLatin1Char('0'));
}

const int kRunColumns[] = {Column::PreRun, Column::Run1, Column::Run2};

// Everything of the race that a restore must bring back.
struct Snapshot {
    QList<QStringList> texts;
    QStringList startNumbers;
    QString title;
    RunState run;
    bool unsaved = false;
    // The defaulted comparison takes in every member, so a field added here is checked at once
    // after each restore and each undo. Add it to snapshot() as well, which fills the members by
    // position.
    bool operator==(const Snapshot&) const = default;
};

// Serves the failure messages only; whether two snapshots agree is decided by operator==. A field
// missing here can therefore leave two printed races looking alike although they differ.
QString describe(const Snapshot& s) {
    QStringList out;
    for (const QStringList& row : s.texts)
        out << row.join(QLatin1Char('|'));
    const RunState& r = s.run;
    out << QStringLiteral("Nummern %1; Titel %2; Lauf %3; Start %4 %5; Sperren %6/%7; gewählt %8; "
                          "zuletzt %9; Ziel %10 %11; Knöpfe %12; ungespeichert %13")
               .arg(s.startNumbers.join(QLatin1Char(',')), s.title)
               .arg(int(r.run))
               .arg(r.start ? QString::number(msOf(*r.start)) : QStringLiteral("-"), r.startBootId)
               .arg(r.startLocked)
               .arg(r.finishLocked)
               .arg(r.pickedStartNumber, r.lastTime.text(),
                    r.lastFinisher ? r.lastFinisher->startNumber : QStringLiteral("-"),
                    r.lastFinisher ? r.lastFinisher->time.text() : QStringLiteral("-"),
                    controlsText(r.controls))
               .arg(s.unsaved);
    QStringList cars, finishes;
    for (const CarOnCourse& car : r.course)
        cars << QStringLiteral("%1@%2/%3/%4")
                    .arg(car.startNumber)
                    .arg(msOf(car.start))
                    .arg(car.bootId)
                    .arg(int(car.run));
    for (const FinishedCar& f : r.finished)
        finishes << QStringLiteral("%1@%2→%3 %4")
                        .arg(f.car.startNumber)
                        .arg(msOf(f.car.start))
                        .arg(msOf(f.finish))
                        .arg(f.time.text());
    out << QStringLiteral("mehrere %1; Strecke %2; nächster %3; im Ziel %4")
               .arg(r.severalCars)
               .arg(cars.join(' '), r.nextStarter, finishes.join(' '));
    return out.join(QLatin1Char('\n'));
}

// The non-empty times of the run columns, as a multiset.
QStringList bookedTimes(const Race& race) {
    // Any non-empty text counts, so "NaS", "NiZ" and unreadable words are kept track of like real
    // times. The list is sorted so that two of them can be compared with == wherever the rows have
    // moved.
    QStringList times;
    for (const ProtocolRow& row : race.rows())
        for (int c : kRunColumns)
            if (!row.text(c).isEmpty())
                times << row.text(c);
    times.sort();
    return times;
}

// Each hit is taken out of the copy, so duplicates count: a time booked twice before must still be
// there twice, and one remaining cell does not satisfy both.
bool containsAll(QStringList whole, const QStringList& part) {
    for (const QString& t : part)
        if (!whole.removeOne(t))
            return false;
    return true;
}

class Sequence {
public:
    // The initialisers run in the order of the declarations below: m_random must stay declared
    // before m_several, whose value is already drawn from it. begin() takes its snapshot before
    // the starter list is taken over, so undoAll() expects the list to be undone too. One race in
    // five begins without a list.
    Sequence(quint32 seed, const QString& folder)
        : m_random(seed)
        , m_folder(folder)
        , m_several(chance(30)) {
        begin();
        if (chance(80)) {
            const QList<ProtocolRow> rows = someRows(3 + pick(6));
            m_desk->takeOver(rows, startNumbersOf(rows));
            m_unsaved = true;
        }
    }

    // One random command and the rules it must keep; false on the first break.
    void step();
    // The program is killed and started again, perhaps after the machine was.
    void crash();
    const QString& failure() const { return m_failure; }

private:
    // Gives 0 to n - 1 and needs n of at least 1, so callers check for empty lists first. Every
    // draw comes from the one generator: adding, removing or reordering a draw anywhere changes
    // the race that a given seed stands for.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return pick(100) < percent; }
    void begin();
    // Keeps the first message, because rules broken later in the same sequence may merely follow
    // from the first break.
    void fail(const QString& what) {
        if (m_failure.isEmpty())
            m_failure = what;
    }
    Snapshot snapshot() const {
        return {m_race->texts(), m_race->startNumbers(), m_race->title(), m_race->run(),
                m_recorder->unsaved()};
    }
    QList<ProtocolRow> someRows(int count);
    QString someText(int column);

    void startOrFinish();
    void courseCommand();
    // Adds the single car held in start to the cars listed in course, so that startOrFinish() can
    // compare the number before and after in either mode.
    int carsOut() const {
        return int(m_race->run().course.size()) + m_race->run().start.has_value();
    }
    void finishChecked(qint64 stampMs, bool byBarrier);
    void compute();
    void editOrRepair();
    void moveTime();
    void renumber();
    void replaceProtocol();
    void undoOrRedo();
    void undoAll();

    // The members from here to the desk stand in the order of their dependence: the recorder
    // refers to the race and the clock, the desk to all three. Destruction runs backwards, so none
    // outlives what it refers to. The clock is a plain member because it must survive crash().
    std::mt19937 m_random;
    QString m_folder;
    StepClock m_clock;
    std::unique_ptr<Race> m_race;
    std::unique_ptr<RaceRecorder> m_recorder;
    std::unique_ptr<TimingDesk> m_desk;
    // The desk's questions read these two at the moment they are asked. A value stays in force
    // until another command sets it, so a "no" from one command can also answer a question raised
    // by a later one.
    bool m_answerClear = true;
    bool m_answerRun = true;
    Snapshot m_atCrash;     // the race as restored last, or as the program began
    bool m_unsaved = false; // kept here by the rules, not asked of the journal
    bool m_several;         // several cars on the course, as the settings say
    QString m_failure;
};

// Builds a fresh program around the same clock and folder. The questions and the several-cars
// setting belong to the desk object, so they have to be given again after each crash. The snapshot
// taken here holds until crash() replaces it with the restored race.
void Sequence::begin() {
    m_race = std::make_unique<Race>();
    m_recorder = std::make_unique<RaceRecorder>(
        *m_race, m_clock, [](const QString&) {}, m_folder);
    m_desk = std::make_unique<TimingDesk>(*m_race, *m_recorder, m_clock);
    m_desk->setClearQuestion([this] { return m_answerClear; });
    m_desk->setTimeQuestion([this](const QString&) { return m_answerRun; });
    m_desk->setSeveralCars(m_several);
    m_atCrash = snapshot();
}

QList<ProtocolRow> Sequence::someRows(int count) {
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        // One number in ten is padded to three digits, such as "007", so that places and
        // renumbering also meet numbers whose text is not the plain figure.
        QStringList row{chance(10) ? QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))
                                   : QString::number(i),
                        QStringLiteral("Fahrer %1").arg(i), chance(50) ? "A" : "B", "SC"};
        for (int c = 0; c < 3; ++c)
            row << (chance(30) ? someText(kRunColumns[c]) : QString());
        rows << row;
    }
    return protocolRows(rows);
}

// For a run column a sixth of the texts are empty, a sixth are status words, a sixth are "abc",
// which compute() may refuse, and half are times from 00.20,00 to 01.19,99. Start numbers range
// from 1 to 12, beyond the lists' usual length, and repeat easily, so unknown and duplicate
// numbers occur.
QString Sequence::someText(int column) {
    if (column == Column::StartNumber)
        return chance(80) ? QString::number(1 + pick(12)) : QStringLiteral("x");
    switch (pick(6)) {
    case 0:
        return QString();
    case 1:
        return QStringList{"NaS", "NiZ", "Disq."}[pick(3)];
    case 2:
        return QStringLiteral("abc");
    default:
        return bookedText(20'000 + pick(60'000));
    }
}

// Draws one command, keeps m_unsaved in step with it by the rules, and compares that with the
// recorder at the end. Undoing may rightly remove times, so that branch leaves before keepsTimes
// is set up; it also skips the comparison, which a later step or crash() makes up for.
void Sequence::step() {
    if (chance(12)) {
        chance(85) ? undoOrRedo() : undoAll();
        m_clock.advance(pick(3000));
        return;
    }
    const QStringList timesBefore = bookedTimes(*m_race);
    const int what = pick(100);
    // Only an edit, a deleted row or a new protocol may take a booked time away.
    const auto keepsTimes = [&] {
        if (!containsAll(bookedTimes(*m_race), timesBefore))
            fail(QStringLiteral("eine gebuchte Zeit ist verschwunden (Befehl %1)").arg(what));
    };
    // The limits are running totals out of 100: 30 in 100 commands are starts or finishes, the
    // next 8 toggle a lock, and so on. Widening one branch narrows the one after it.
    if (what < 30) {
        startOrFinish();
        keepsTimes();
    } else if (what < 38) {
        m_desk->toggleLock(chance(50) ? Barrier::Start : Barrier::Finish);
        keepsTimes();
    } else if (what < 46) {
        m_desk->chooseRun(Run(1 + pick(3)));
        keepsTimes();
    } else if (what < 56) {
        const QStringList& numbers = m_race->startNumbers();
        const QString number =
            numbers.isEmpty() || chance(15) ? QString() : numbers[pick(int(numbers.size()))];
        if (m_several && chance(50))
            m_desk->pickStarter(number);
        else
            m_desk->pick(number);
        keepsTimes();
    } else if (what < 62) {
        compute();
        keepsTimes();
    } else if (what < 74) {
        editOrRepair();
    } else if (what < 78) {
        replaceProtocol();
    } else if (what < 82) {
        // m_unsaved is left as it was on purpose: by these rules a changed title alone does not
        // put the race behind its file.
        m_desk->setTitle(chance(50) ? QStringLiteral("Rennen %1").arg(pick(5)) : QString());
        keepsTimes();
    } else if (what < 86) {
        m_desk->saved(QStringLiteral("/tmp/protokoll.txt"));
        m_unsaved = false;
    } else if (what < 92) {
        if (m_several && chance(60)) {
            // This path returns before the clock moves and before the unsaved state is compared;
            // courseCommand() makes its own checks on the times.
            courseCommand(); // a time may move from one car to another
            return;
        }
        if (chance(40))
            renumber();
        else
            m_desk->stop();
        keepsTimes();
    } else if (what < 96) {
        m_desk->falseStart(std::chrono::milliseconds(400));
        keepsTimes();
    } else {
        m_desk->starterListClosed();
        keepsTimes();
    }
    // The step can be 0 ms, and startOrFinish() dates its stamps up to 4 ms back. A finish can
    // therefore carry a stamp slightly before its start, which must be booked as 00.00,00.
    m_clock.advance(pick(3000));
    if (m_recorder->unsaved() != m_unsaved)
        fail(QStringLiteral("ungespeichert: %1 statt %2 (Befehl %3)")
                 .arg(m_recorder->unsaved())
                 .arg(m_unsaved)
                 .arg(what));
}

void Sequence::startOrFinish() {
    const qint64 stamp = m_clock.nowMs() - pick(5);
    if (chance(50)) {
        const int out = carsOut();
        // The barrier's start reports its own success. A start by key is judged by its effect
        // instead: it counts as done only if more cars are out than before.
        const bool started =
            chance(50) ? m_desk->startAt(stampAt(stamp), RunSource::Barrier, Uncertainty(pick(4)))
                       : (m_desk->start(RunSource::Key), carsOut() > out);
        // A refused start is no failure, since a lock or the state of the race may forbid it. An
        // accepted one leaves m_unsaved alone, although it empties total times and places.
        if (!started)
            return;
        if (!m_race->run().carOnCourse())
            fail(QStringLiteral("Start gebucht, aber kein Fahrzeug auf der Strecke"));
        for (const ProtocolRow& row : m_race->rows())
            if (!row.total.isEmpty() || !row.place.isEmpty())
                fail(QStringLiteral("Start hat Gesamtzeit und Platz nicht geleert"));
        return;
    }
    finishChecked(stamp, chance(50));
}

// A finish books finish stamp minus start stamp, cut, into every empty cell
// of the picked number's rows or into a new row; a booked time stays.
void Sequence::finishChecked(qint64 stampMs, bool byBarrier) {
    const Snapshot before = snapshot();
    // With several cars: the car picked, else the one out longest, into the run it started in.
    std::optional<Stamp> started = before.run.start;
    Run run = before.run.run;
    for (const CarOnCourse& car : before.run.course)
        if (car.startNumber == before.run.pickedStartNumber && !car.startNumber.isEmpty())
            std::tie(started, run) = std::pair(std::optional(car.start), car.run);
    // If started is still the race's own start, the loop above found no picked car, and the first
    // car of the course is due to finish. Run and start are replaced together, because the time
    // belongs in the run that car started in.
    if (!before.run.course.isEmpty() && started == before.run.start)
        std::tie(started, run) = std::pair(std::optional(before.run.course.first().start),
                                           before.run.course.first().run);
    const bool booked = byBarrier ? m_desk->finishAt(stampAt(stampMs), RunSource::Barrier)
                                  : m_desk->finishAt(stampAt(stampMs), RunSource::Key);
    if (!booked)
        return;
    m_unsaved = true;
    if (!started) {
        fail(QStringLiteral("Ziel ohne Fahrzeug auf der Strecke gebucht"));
        return;
    }
    // The difference is taken first and cut afterwards. A start at 5,000,000 and a finish at
    // 5,042,357 give 42,357 ms and thus "00.42,35"; cutting each stamp on its own could be off by
    // a hundredth.
    const QString expected = bookedText(stampMs - msOf(*started));
    const int column = runColumnOf(run);
    const QList<QStringList> after = m_race->texts();
    int written = 0;
    // Row 0 is the header. Every other cell is compared with its old text, and a row that did not
    // exist before counts as empty throughout, so a new row may hold the time and nothing else.
    // Totals and places must not change either.
    for (qsizetype r = 1; r < after.size(); ++r) {
        for (int c = 0; c < Column::Count; ++c) {
            const QString old = r < before.texts.size() ? before.texts[r].value(c) : QString();
            if (after[r].value(c) == old)
                continue;
            if (c != column || !old.isEmpty() || after[r].value(c) != expected)
                fail(QStringLiteral("Ziel änderte Zeile %1, Spalte %2: „%3“ → „%4“ (erwartet %5)")
                         .arg(r)
                         .arg(c)
                         .arg(old, after[r].value(c), expected));
            ++written;
        }
    }
    // The loop only judges cells that changed, so a finish reported as booked that wrote nothing
    // would otherwise pass.
    if (written == 0)
        fail(QStringLiteral("Zielzeit %1 nirgends gebucht").arg(expected));
    const std::optional<Finisher>& finisher = m_race->run().lastFinisher;
    if (!finisher || finisher->time.text() != expected)
        fail(QStringLiteral("letzter Zieleinlauf nicht gemerkt"));
}

// With several cars: one renumbered, one taken off with NiZ or without a
// time, or a finish moved to another car, whose time is then its own stamps'
// difference.
void Sequence::courseCommand() {
    if (chance(20)) {
        renumber();
        return;
    }
    const RunState& run = m_race->run();
    const qsizetype finished = run.finished.size();
    if (chance(50) && !run.course.isEmpty()) {
        const CarOnCourse car = run.course.at(pick(int(run.course.size())));
        const bool notFinished = chance(50);
        const QStringList before = bookedTimes(*m_race);
        m_desk->takeOff(car, notFinished);
        if (m_race->run().course.contains(car))
            fail(QStringLiteral("Fahrzeug %1 nicht von der Strecke genommen").arg(car.startNumber));
        QStringList expected = before;
        // Exactly one "NiZ" may be added, and it has to be sorted in to match the order of
        // bookedTimes(). Without it the times stay the same and the file does not fall behind, so
        // m_unsaved is left alone.
        if (notFinished) {
            expected << QStringLiteral("NiZ");
            expected.sort();
            m_unsaved = true;
        }
        if (bookedTimes(*m_race) != expected)
            fail(QStringLiteral("von der Strecke genommen: Zeiten %1 statt %2")
                     .arg(bookedTimes(*m_race).join(','), expected.join(',')));
        return;
    }
    if (finished == 0)
        return;
    const FinishedCar moved = run.finished.at(pick(int(finished)));
    const bool toFinished = run.course.isEmpty() || chance(40);
    const QList<CarOnCourse> others = [&] {
        QList<CarOnCourse> cars;
        for (const FinishedCar& f : run.finished)
            if (!(f.car == moved.car))
                cars << f.car;
        return toFinished ? cars : run.course;
    }();
    if (others.isEmpty())
        return;
    const CarOnCourse to = others.at(pick(int(others.size())));
    // Stamps from different boots have no common zero, so their difference would not be a time
    // that could be checked.
    if (to.bootId != moved.car.bootId)
        return;
    // The number of steps tells whether a command took effect: unchanged after a "no", changed
    // after a move. moveTime() and renumber() rely on the same sign.
    const quint64 steps = m_race->stepsDone();
    try {
        m_desk->moveFinish(moved, to);
    } catch (const AppError&) {
        return; // its time was changed by hand since: the operator is told, nothing changed
    }
    if (m_race->stepsDone() == steps)
        return; // not asked "Ja"
    m_unsaved = true;
    if (!bookedTimes(*m_race).contains(bookedText(msOf(moved.finish) - msOf(to.start))))
        fail(QStringLiteral("Ziel verschoben: %1 bekam nicht %2")
                 .arg(to.startNumber, bookedText(msOf(moved.finish) - msOf(to.start))));
}

// Places 1..n where every number is one of a kind, the same as every output's.
void Sequence::compute() {
    const TieRule ties = chance(50) ? TieRule::RowOrder : TieRule::SharedPlace;
    if (!m_race->run().controls.compute)
        return;
    try {
        m_desk->compute(ties);
    } catch (const AppError&) {
        return; // a text it cannot read: the operator is told, nothing changed
    }
    m_unsaved = true;
    // Every row with a start number is ranked, and they stand first now.
    const QList<ProtocolRow>& rows = m_race->rows();
    const int n = int(std::count_if(rows.begin(), rows.end(),
                                    [](const ProtocolRow& r) { return !r.isUnassigned(); }));
    QSet<int> numbers;
    bool distinct = true;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // n rows have a start number, so the first n must be assigned and the rest not. With five
        // rows and three numbers, rows 0 to 2 must be assigned and rows 3 and 4 unassigned; either
        // kind in the wrong part fails.
        if ((i < n) == rows[i].isUnassigned())
            fail(QStringLiteral("Zeile %1 ohne Startnummer unter den Platzierten").arg(i + 1));
        const auto number = startNumberValue(rows[i].startNumber);
        if (number && numbers.contains(*number))
            distinct = false;
        if (number)
            numbers.insert(*number);
    }
    // With a number entered twice, a place can no longer be matched to one row by its number, so
    // the checks below would not be meaningful.
    if (!distinct)
        return;
    // The places in the protocol are compared with those standingsOf() works out from the same
    // rows. A number that has no standing gives an empty text, which agrees with a row left
    // without a place.
    QHash<QString, QString> shown;
    for (const Standing& s : standingsOf(rows, QString(), false, QString(), ties).overall)
        shown[s.startNumber] = s.place;
    QList<int> places;
    for (int i = 0; i < n; ++i) {
        const QString place = rows[i].place;
        if (!place.isEmpty())
            places << place.toInt();
        if (shown.value(rows[i].startNumber.trimmed()) != place && !rows[i].startNumber.isEmpty())
            fail(QStringLiteral("Platz von %1: Protokoll %2, Ausgaben %3")
                     .arg(rows[i].startNumber, place, shown.value(rows[i].startNumber.trimmed())));
    }
    for (int k = 0; k < places.size(); ++k) {
        // Rows without a place were left out above. By row order the places must be exactly 1, 2,
        // 3. With shared places each may be at most its position: 1, 1, 3 passes, while 1, 3 fails
        // because 3 stands second.
        const bool inOrder =
            ties == TieRule::RowOrder ? places[k] == k + 1 : places[k] <= k + 1 && places[k] >= 1;
        if (!inOrder)
            fail(QStringLiteral("Plätze nicht 1 bis n: %1")
                     .arg(QVariant::fromValue(places).toString()));
    }
}

void Sequence::editOrRepair() {
    // rowCount() includes the header, so the rows that can be edited are 1 to rowCount() - 1.
    const int rows = m_race->rowCount() - 1;
    if (rows < 1)
        return;
    if (chance(15)) {
        moveTime();
        return;
    }
    const int row = 1 + pick(rows);
    if (m_race->isUnassignedRow(row) && chance(50)) {
        const QStringList& numbers = m_race->startNumbers();
        if (chance(50) && !numbers.isEmpty()) {
            const QString number = numbers[pick(int(numbers.size()))];
            // The file is behind only when some row still carries the number.
            for (const ProtocolRow& r : m_race->rows())
                m_unsaved = m_unsaved || r.startNumber == number;
            m_desk->replace(RaceEvents::Replace{row, kRunColumns[pick(3)], number});
        } else {
            m_desk->deleteRow(row);
            m_unsaved = true;
        }
        return;
    }
    m_unsaved = true;
    // An earlier command may have left a "no" here. The edit is counted as unsaved in advance, so
    // a question it raises must be answered with yes.
    m_answerRun = true;
    const int column = chance(20) ? Column::StartNumber : kRunColumns[pick(3)];
    m_desk->edit(row, column, m_race->cell(column, row), someText(column));
}

// A time moved into another run of its row: there, and gone from where it
// was; a time it replaces goes only after "Ja", and no other time changes.
void Sequence::moveTime() {
    const int row = 1 + pick(m_race->rowCount() - 1);
    // The sum goes round in a circle and never returns to its origin: from run 1 it leads to 2 or
    // 3, from run 3 to 1 or 2.
    const Run from = Run(1 + pick(3)), to = Run(1 + (int(from) + pick(2)) % 3);
    const QString time = m_race->cell(runColumnOf(from), row);
    const QString there = m_race->cell(runColumnOf(to), row);
    if (time.isEmpty())
        return;
    m_answerRun = chance(70);
    const QStringList before = bookedTimes(*m_race);
    const quint64 steps = m_race->stepsDone();
    m_desk->moveTime(row, from, to);
    if (m_race->stepsDone() == steps) {
        // No step is right in one case only: the target held a time and the operator said no. Into
        // an empty cell the time must move without consent.
        if (there.isEmpty() || m_answerRun)
            fail(QStringLiteral("Zeit %1 nicht verschoben").arg(time));
        return;
    }
    m_unsaved = true;
    QStringList expected = before;
    // The moved time stays in the list, as it only changes its cell. If the target was empty this
    // removes nothing, because bookedTimes() holds no empty texts.
    expected.removeOne(there);
    if (m_race->cell(runColumnOf(to), row) != time ||
        !m_race->cell(runColumnOf(from), row).isEmpty() || bookedTimes(*m_race) != expected)
        fail(QStringLiteral("Zeit %1 von Zeile %2 falsch verschoben").arg(time).arg(row));
}

// A car out there renumbered keeps its start; no time changes.
void Sequence::renumber() {
    const QList<CarOnCourse> cars = m_race->run().cars();
    const QStringList& numbers = m_race->startNumbers();
    if (cars.isEmpty() || numbers.isEmpty())
        return;
    const CarOnCourse car = cars.at(pick(int(cars.size())));
    const QString to = numbers[pick(int(numbers.size()))];
    m_answerRun = chance(70);
    const quint64 steps = m_race->stepsDone();
    try {
        m_desk->renumber(car, to);
    } catch (const AppError&) {
        return; // its own number, or one out there already: the operator is told
    }
    const QList<CarOnCourse> now = m_race->run().cars();
    // The car is recognised by its start stamp, which must survive the new number. Finding it must
    // agree with whether a step was recorded, so both a silent change and an empty step fail.
    const bool renumbered = std::any_of(now.cbegin(), now.cend(), [&](const CarOnCourse& c) {
        return c.start == car.start && c.startNumber == to;
    });
    if (renumbered != (m_race->stepsDone() != steps))
        fail(QStringLiteral("Fahrzeug %1 nicht in %2 umnummeriert").arg(car.startNumber, to));
}

void Sequence::replaceProtocol() {
    switch (pick(3)) {
    case 0:
        if (m_race->run().controls.clear) {
            m_answerClear = chance(70);
            if (m_desk->clear())
                m_unsaved = false;
        }
        break;
    case 1: { // a list taken over again keeps every time, unless the operator removes some
        const QList<ProtocolRow> rows = someRows(2 + pick(6));
        const QStringList timesBefore = bookedTimes(*m_race);
        bool asked = false;
        const bool remove = chance(30);
        // The question refers to local variables of this case. It is withdrawn again below, before
        // they go out of scope; otherwise a later takeover would write to memory that is gone.
        m_desk->setRemoveQuestion([&](const QString&) { return asked = true, remove; });
        m_desk->takeOver(rows, startNumbersOf(rows));
        m_unsaved = true;
        // Times may be lost only if the operator was asked and also agreed. Removal without a
        // question fails, as does removal after a "no".
        if ((!asked || !remove) && !containsAll(bookedTimes(*m_race), timesBefore))
            fail(QStringLiteral("Starterliste übernommen: eine Zeit ist verloren"));
        m_desk->setRemoveQuestion({});
        break;
    }
    default: {
        m_answerClear = chance(50);
        const QList<ProtocolRow> rows = someRows(1 + pick(6));
        m_desk->open([&] {
            return RaceEvents::NewProtocol{NewProtocolKind::Opened, QStringLiteral("geöffnet"),
                                           protocolHeader(),        rows,
                                           startNumbersOf(rows),    m_race->title()};
        });
        m_unsaved = false;
    }
    }
}

// What is taken back comes back as it was: undo then redo, or redo then undo,
// changes nothing. A start or finish is taken back only when the operator says so.
void Sequence::undoOrRedo() {
    const bool undo = chance(70) || !m_race->nextRedo();
    const UndoStep* step = undo ? m_race->nextUndo() : m_race->nextRedo();
    if (!step)
        return;
    m_answerRun = chance(85);
    // Read before the command, because undoing changes which step is next and the pointer may then
    // no longer refer to this one.
    const bool refused = step->asks && !m_answerRun;
    Snapshot before = snapshot();
    undo ? m_desk->undo() : m_desk->redo();
    if (refused) {
        if (snapshot() != before)
            fail(QStringLiteral("Start oder Ziel ohne Zustimmung zurückgenommen"));
        return;
    }
    m_unsaved = true;
    if (chance(50))
        return;
    m_answerRun = true;
    undo ? m_desk->redo() : m_desk->undo();
    // Going there and back restores the race but still counts as a change since the last save, so
    // this is the one field allowed to differ from before.
    before.unsaved = true;
    if (snapshot() != before)
        fail(QStringLiteral("%1 und zurück änderte das Rennen:\n%2\n— statt —\n%3")
                 .arg(undo ? QStringLiteral("Rückgängig") : QStringLiteral("Wiederholen"),
                      describe(snapshot()), describe(before)));
}

// Everything since the program began or was restored taken back: the
// protocol, and the run's car and times, as they stood then (the title is
// the operator's to type, not a step).
void Sequence::undoAll() {
    m_answerRun = true;
    for (int i = 0; m_race->nextUndo(); ++i) {
        // Without the limit, a step that is never taken off the list would keep the test running
        // for ever instead of failing.
        if (i > 1000) {
            fail(QStringLiteral("Rückgängig endet nicht"));
            return;
        }
        m_desk->undo();
    }
    m_unsaved = m_unsaved || m_race->unsaved();
    const Snapshot now = snapshot();
    // Only these parts of the run are compared. Locks, the picked number and the unsaved state may
    // have moved on since the reference was taken.
    const RunState &run = now.run, &then = m_atCrash.run;
    if (now.texts != m_atCrash.texts || now.startNumbers != m_atCrash.startNumbers ||
        run.start != then.start || run.lastTime != then.lastTime ||
        run.lastFinisher != then.lastFinisher)
        fail(
            QStringLiteral("alles zurückgenommen, aber nicht wie zuletzt wiederhergestellt:\n%1\n— "
                           "statt —\n%2")
                .arg(describe(now), describe(m_atCrash)));
}

// Restored as it stood, but a car on the course after the machine started again.
void Sequence::crash() {
    Snapshot expected = snapshot();
    // The expected value comes from the rules kept here, so a recorder that was already wrong
    // before the crash cannot confirm itself.
    expected.unsaved = m_unsaved;
    const bool reboot = chance(25);
    m_desk.reset();
    m_recorder.reset();
    m_race.reset();
    if (reboot) {
        m_clock.reboot();
        // A start stamp from before the reboot cannot be set against the new clock. The race is
        // therefore expected without start and course, with the buttons as after a stop, and
        // everything else unchanged.
        if (expected.run.carOnCourse()) { // every car out lost its time
            expected.run.start.reset();
            expected.run.course.clear();
            expected.run.controls = controlsAfter(expected.run.controls, RunEvent::Stop);
        }
    }
    begin();
    const auto journal = RaceJournal::unfinished(m_folder);
    if (!journal) { // nothing was done: nothing is offered, and nothing lost
        if (snapshot() != expected)
            fail(QStringLiteral("kein Journal, aber das Rennen war:\n%1").arg(describe(expected)));
        return;
    }
    const auto restored = restoredRace(journal->path, m_clock.bootId());
    // A journal that opens but had to skip entries fails as well, even if the race restored from
    // it happens to look right.
    if (!restored || !restored->skipped.isEmpty()) {
        fail(QStringLiteral("Journal nicht lesbar: %1")
                 .arg(restored ? restored->skipped.join(QLatin1Char('\n')) : QString()));
        return;
    }
    m_desk->restore(restored->protocol);
    // From here on undoAll() measures against the restored race, since steps from before the crash
    // are not expected to be undoable.
    m_atCrash = snapshot();
    const Snapshot back = snapshot();
    if (back != expected)
        fail(QStringLiteral("nach dem Absturz anders:\n%1\n— statt —\n%2")
                 .arg(describe(back), describe(expected)));
}

} // namespace

class TestRaceProperties : public QObject {
    Q_OBJECT
private slots:
    void randomRaces() {
        // An unset, unreadable or non-positive value gives 5000 sequences. An unset seed gives 0,
        // so a plain run plays the same races each time.
        const int sequences = qEnvironmentVariableIntValue("TALFIX_PROPERTY_SEQUENCES") > 0
                                  ? qEnvironmentVariableIntValue("TALFIX_PROPERTY_SEQUENCES")
                                  : 5000;
        const quint32 firstSeed = quint32(qEnvironmentVariableIntValue("TALFIX_PROPERTY_SEED"));
        for (int i = 0; i < sequences; ++i) {
            // Each sequence gets a folder of its own, so no journal is found by another race. It
            // is declared before the race and so removed after the race has been destroyed.
            QTemporaryDir folder;
            QVERIFY(folder.isValid());
            const quint32 seed = firstSeed + quint32(i);
            Sequence race(seed, folder.path());
            // Length and crashes come from a second generator, so planning them uses up none of
            // the race's own draws.
            std::mt19937 plan(seed ^ 0x5a5a5a5au);
            const int steps = 20 + int(plan() % 40);
            const int crashes = 2 + int(plan() % 2);
            for (int s = 0; s < steps && race.failure().isEmpty(); ++s) {
                race.step();
                // Crashes are spread evenly, and the one after the loop completes their number.
                // With 40 steps and 3 crashes the interval is 14: the race crashes after steps 13
                // and 27, counted from 0, and once more at the end.
                if (s % (steps / crashes + 1) == steps / crashes)
                    race.crash();
            }
            race.crash();
            if (!race.failure().isEmpty())
                QFAIL(qPrintable(QStringLiteral("Folge %1 (TALFIX_PROPERTY_SEED=%1, "
                                                "TALFIX_PROPERTY_SEQUENCES=1): %2")
                                     .arg(seed)
                                     .arg(race.failure())));
        }
    }
};

TALFIX_CORE_TEST_MAIN(TestRaceProperties)

#include "test_race_properties.moc"
