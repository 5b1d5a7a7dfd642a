// Several cars on the course at once, in the race model: each timed from its
// own start into the run it started in, the finish matched to the oldest car
// or the one picked, cars taken off, finishes moved, and all of it through
// the journal's lines and back.
#include "CoreTestSupport.h"
#include "journal/EventLines.h"
#include "journal/JournalReplay.h"
#include "journal/RaceRecorder.h"
#include "platform/AppError.h"
#include "protocol/ProtocolFile.h"
#include "protocol/Race.h"
#include "timing/RunCommands.h"
#include "timing/TimingDesk.h"

namespace {

using namespace RaceEvents;

const QStringList kNumbers = {"1", "2", "3", "4", "5"};

// Five participants, several cars allowed, both barriers free, the first picked for the start.
std::unique_ptr<Race> courseRace() {
    auto race = std::make_unique<Race>();
    QList<QStringList> rows;
    for (const QString& n : kNumbers)
        rows << QStringList{n, "Fahrer " + n};
    race->apply(NewProtocol{NewProtocolKind::Opened, "", protocolHeader(), protocolRows(rows),
                            kNumbers, ""});
    race->apply(SetSeveralCars{true});
    race->apply(SetLock{Barrier::Start, false});
    race->apply(SetLock{Barrier::Finish, false});
    race->apply(PickStarter{"1"});
    return race;
}

void start(Race& race, qint64 ms, StartOrder order = StartOrder::StarterList) {
    const auto event = startCommand(race, stampAt(ms), RunSource::Barrier, "boot", {}, order);
    QVERIFY(event);
    race.apply(*event);
}

void finish(Race& race, qint64 ms) {
    const auto event = finishCommand(race.run(), stampAt(ms), RunSource::Barrier);
    QVERIFY(event);
    race.apply(*event);
}

QString cell(const Race& race, const QString& number, Run run) {
    for (const ProtocolRow& row : race.rows())
        if (row.startNumber == number)
            return row.text(runColumnOf(run));
    return "–";
}

QString booked(qint64 ms) {
    return RaceTime::booked(ms).text();
}

QStringList onCourse(const RunState& run) {
    QStringList numbers;
    for (const CarOnCourse& car : run.course)
        numbers << car.startNumber;
    return numbers;
}

QStringList onCourse(const Race& race) {
    return onCourse(race.run());
}

// A clock that tells the same times on every run: journals to compare byte by byte.
struct FixedClock : Clock {
    qint64 ms = 5'000'000;
    qint64 nowMs() const override { return ms; }
    QString bootId() const override { return "boot-1"; }
    QDateTime wallTime() const override {
        return QDateTime(QDate(2026, 12, 18), QTime(10, 0)).addMSecs(ms - 5'000'000);
    }
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSeveralCars : public QObject {
    Q_OBJECT
private slots:
    // Four cars started 10 s apart; car 3 in Lauf1, chosen while 1 and 2
    // were out in the pre-run. Each time is its own finish minus its own start.
    void everyCarIsTimedFromItsOwnStart_data() {
        QTest::addColumn<QStringList>("finishers"); // in the order they cross; "-" picks none
        QTest::addColumn<QString>("takenOff");      // NiZ for this one before the finishes
        QTest::newRow("in order") << QStringList{"-", "-", "-", "-"} << "";
        QTest::newRow("overtaken, picked") << QStringList{"2", "1", "4", "3"} << "";
        QTest::newRow("one off with NiZ") << QStringList{"-", "-", "-"} << "2";
    }
    void everyCarIsTimedFromItsOwnStart() {
        QFETCH(QStringList, finishers);
        QFETCH(QString, takenOff);
        auto race = courseRace();
        const QHash<QString, qint64> starts{{"1", 1000}, {"2", 11000}, {"3", 21000}, {"4", 31000}};
        start(*race, 1000);
        start(*race, 11000);
        race->apply(ChooseRun{Run::Run1});
        start(*race, 21000);
        start(*race, 31000);
        QCOMPARE(onCourse(*race), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(race->run().nextStarter, QString("5"));
        if (!takenOff.isEmpty()) {
            race->apply(TakeOff{stampAt(starts[takenOff]), takenOff, true});
            QCOMPARE(cell(*race, takenOff, Run::PreRun), QString("NiZ"));
        }
        QHash<QString, qint64> finishes;
        qint64 at = 45123;
        for (const QString& picked : finishers) {
            if (picked != "-")
                race->apply(PickStartNumber{picked});
            const QString car = race->run().matchedCar()->startNumber;
            finishes.insert(car, at);
            finish(*race, at);
            at += 7391;
        }
        QVERIFY(!race->run().carOnCourse());
        for (const QString& n : QStringList{"1", "2", "3", "4"}) {
            if (n == takenOff)
                continue;
            const Run run = n == "1" || n == "2" ? Run::PreRun : Run::Run1;
            QCOMPARE(cell(*race, n, run), booked(finishes[n] - starts[n]));
            QCOMPARE(cell(*race, n, run == Run::PreRun ? Run::Run1 : Run::PreRun), QString());
        }
        QCOMPARE(race->rowCount(), 6);          // nothing booked beside the participants
        QVERIFY(race->run().controls.settings); // the course is empty: as after a finish
    }

    // The start of the next car and the finish of the one before it a few
    // milliseconds apart, in either order: each to its own car.
    void startAndFinishTogether_data() {
        QTest::addColumn<qint64>("finishAfterStart"); // negative: the finish first
        QTest::newRow("finish 3 ms after the start") << qint64(3);
        QTest::newRow("finish 4 ms before the start") << qint64(-4);
        QTest::newRow("same millisecond") << qint64(0);
    }
    void startAndFinishTogether() {
        QFETCH(qint64, finishAfterStart);
        auto race = courseRace();
        start(*race, 1000);
        const qint64 next = 50000;
        if (finishAfterStart < 0) {
            finish(*race, next + finishAfterStart);
            start(*race, next);
        } else {
            start(*race, next);
            finish(*race, next + finishAfterStart);
        }
        QCOMPARE(cell(*race, "1", Run::PreRun), booked(next + finishAfterStart - 1000));
        QCOMPARE(onCourse(*race), QStringList{"2"});
        QCOMPARE(race->run().course.first().start, stampAt(next));
    }

    // A barrier start with nobody left to start is kept without number; its
    // finish books a row without number, to be given with "Ersetzen".
    void aStartWithNobodyPickedIsKept() {
        auto race = courseRace();
        race->apply(PickStarter{""});
        start(*race, 1000);
        QCOMPARE(onCourse(*race), QStringList{""});
        finish(*race, 31000);
        QCOMPARE(race->rowCount(), 7);
        QCOMPARE(race->rows().last().text(Column::PreRun), QString("00.30,00"));
    }

    // The start order moves on past those who ran or are out, and Lauf2 may
    // run in the reverse of Lauf1's order.
    void theStartBoxMovesOn() {
        auto race = courseRace();
        race->apply(ChooseRun{Run::Run2});
        race->apply(EditCell{2, Column::Run2, "", "00.40,00"}); // 2 has run
        start(*race, 1000);
        QCOMPARE(race->run().nextStarter, QString("3"));
        race->apply(PickStarter{"5"}); // out of order
        start(*race, 2000);
        QCOMPARE(race->run().nextStarter, QString("3")); // from the top again, 1 is out

        auto reversed = courseRace();
        const QStringList run1 = {"00.41,00", "00.43,00", "NiZ", "00.40,00", "00.42,00"};
        for (int i = 0; i < 5; ++i)
            reversed->apply(EditCell{i + 1, Column::Run1, "", run1[i]});
        reversed->apply(ChooseRun{Run::Run2});
        const QStringList order = startOrder(reversed->startNumbers(), reversed->rows(), Run::Run2,
                                             StartOrder::Run2ReversedRun1);
        QCOMPARE(order, QStringList({"3", "2", "5", "1", "4"})); // the fastest of Lauf1 last
        QCOMPARE(startOrder(kNumbers, reversed->rows(), Run::Run1, StartOrder::Run2ReversedRun1),
                 kNumbers);
    }

    // A false start takes back the latest start only; its car starts next.
    void falseStartCancelsTheLatestStart() {
        auto race = courseRace();
        start(*race, 1000);
        start(*race, 5000);
        race->apply(FalseStart{});
        QCOMPARE(onCourse(*race), QStringList{"1"});
        QCOMPARE(race->run().nextStarter, QString("2"));
        QVERIFY(race->run().controls.start && race->run().controls.finish);
        race->apply(FalseStart{});
        QVERIFY(!race->run().carOnCourse());
        QCOMPARE(race->run().nextStarter, QString("1"));
        QCOMPARE(cell(*race, "1", Run::PreRun), QString());
    }

    // Abbrechen ends a run without a time; Ctrl+Z puts the car back, still
    // timed from its start.
    void takenOffAndBack() {
        auto race = courseRace();
        start(*race, 1000);
        start(*race, 5000);
        race->apply(TakeOff{stampAt(1000), "1", false});
        QCOMPARE(onCourse(*race), QStringList{"2"});
        QCOMPARE(cell(*race, "1", Run::PreRun), QString());
        race->apply(Undo{"Lauf von 1 abgebrochen"});
        QCOMPARE(onCourse(*race), QStringList({"1", "2"}));
        finish(*race, 61000);
        QCOMPARE(cell(*race, "1", Run::PreRun), QString("01.00,00"));
        QVERIFY_THROWS_EXCEPTION(AppError, race->apply(TakeOff{stampAt(1000), "1", true}));
    }

    // A finish moved afterwards keeps both stamps: to a car still on the
    // course (the first goes back on it), or between two finished cars.
    void aFinishIsMovedToAnotherCar() {
        auto race = courseRace();
        start(*race, 1000);
        start(*race, 11000);
        start(*race, 21000);
        finish(*race, 50000); // went to 1, but 2 crossed
        const FinishedCar first = race->run().finished.last();
        race->apply(MoveFinish{first.finish, stampAt(1000), "1", stampAt(11000), "2"});
        QCOMPARE(cell(*race, "1", Run::PreRun), QString());
        QCOMPARE(cell(*race, "2", Run::PreRun), booked(50000 - 11000));
        QCOMPARE(onCourse(*race), QStringList({"1", "3"}));
        finish(*race, 52000); // 1
        finish(*race, 60000); // 3, but it was 1 that crossed 52000 ... and 3 at 60000: a swap
        race->apply(MoveFinish{stampAt(52000), stampAt(1000), "1", stampAt(21000), "3"});
        QCOMPARE(cell(*race, "3", Run::PreRun), booked(52000 - 21000));
        QCOMPARE(cell(*race, "1", Run::PreRun), booked(60000 - 1000));
        QCOMPARE(race->rowCount(), 6);
        race->apply(Undo{"Ziel von 1 zu 3"});
        QCOMPARE(cell(*race, "1", Run::PreRun), booked(52000 - 1000));
        QCOMPARE(cell(*race, "3", Run::PreRun), booked(60000 - 21000));
        // A time changed by hand since is not moved behind the operator's back.
        race->apply(EditCell{1, Column::PreRun, booked(51000), "00.50,00"});
        QVERIFY_THROWS_EXCEPTION(AppError, race->apply(MoveFinish{stampAt(52000), stampAt(1000),
                                                                  "1", stampAt(21000), "3"}));
    }

    // Every car on the course and every finish that can be moved lives
    // through the journal's protocol line; a restore after a restart of the
    // machine ends each car's run and names it.
    void theCourseSurvivesTheJournal() {
        auto race = courseRace();
        start(*race, 1000);
        race->apply(ChooseRun{Run::Run1});
        start(*race, 5000);
        start(*race, 9000);
        finish(*race, 40000);
        const RunState& run = race->run();
        QCOMPARE(runStateOf(runStateFields(run, true)), run);

        RunState rebooted = run;
        rebooted.course[1].bootId = "today"; // 3 started after the restart, 2 before it
        QCOMPARE(rebooted.endRunsLostTo("today"), QStringList({"2"}));
        QCOMPARE(onCourse(rebooted), QStringList({"3"}));

        RunState oneCar;
        QCOMPARE(runStateFields(oneCar, false).size(), 11); // a one-car race's line as before
    }

    void aOneCarRaceIsWrittenAsBefore();
    void aMoveOverTakenWhileAskedIsNotJournalled();
    void aCarIsRenumberedWhileOut();
    void theOneCarIsRenumberedAsItsPick();
};

namespace {

// A desk on a journal of its own, several cars or one, five participants
// taken over and both barriers free; every question answered as `answer` says.
struct DeskAtTheTable {
    QTemporaryDir out;
    FixedClock clock;
    Race race;
    RaceRecorder recorder{race, clock, [](const QString&) {}, out.filePath("journal")};
    TimingDesk desk{race, recorder, clock};
    QStringList asked;
    bool answer = true;

    explicit DeskAtTheTable(bool severalCars) {
        desk.setTimeQuestion([this](const QString& q) { return asked << q, answer; });
        desk.setSeveralCars(severalCars);
        QList<QStringList> rows;
        for (const QString& n : kNumbers)
            rows << QStringList{n, "Fahrer " + n};
        desk.takeOver(protocolRows(rows), kNumbers);
        desk.starterListClosed();
        desk.toggleLock(Barrier::Start);
        desk.toggleLock(Barrier::Finish);
    }
    // The race as its journal brings it back after a crash, nothing left out.
    void restoresAsItIs() {
        const QStringList journals = QDir(out.filePath("journal")).entryList(QDir::Files);
        QStringList skipped;
        const auto back =
            replayJournal(fileBytes(out.filePath("journal/" + journals.last())), &skipped);
        QVERIFY(back);
        QCOMPARE(skipped, QStringList());
        QCOMPARE(back->rows, race.texts());
        QCOMPARE(back->run, std::optional(race.run()));
    }
};

} // namespace

// A car that started under the wrong number gets its own while it is out:
// the start box offers the number it freed, its finish goes to it from its
// own start, and a number out there already or with a time asks or refuses.
void TestSeveralCars::aCarIsRenumberedWhileOut() {
    DeskAtTheTable t(true);
    t.desk.barrier(BarrierCall::Start, stampAt(1000), Uncertainty(0));  // 1
    t.desk.barrier(BarrierCall::Start, stampAt(11000), Uncertainty(0)); // 2, but it was 3
    QCOMPARE(t.race.run().nextStarter, QString("3"));
    t.desk.renumber(t.race.run().course.at(1), "3");
    QCOMPARE(onCourse(t.race), QStringList({"1", "3"}));
    QCOMPARE(t.race.run().nextStarter, QString("2")); // waiting at the start still
    QCOMPARE(t.asked, QStringList());
    QCOMPARE(t.race.nextUndo()->name, QString("Fahrzeug 2 in 3 umnummeriert"));
    t.restoresAsItIs();

    const CarOnCourse first = t.race.run().course.first();
    QVERIFY_THROWS_EXCEPTION(AppError, t.desk.renumber(first, "3")); // out there already
    QVERIFY_THROWS_EXCEPTION(AppError, t.desk.renumber(first, ""));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             t.desk.renumber({stampAt(999), "boot-1", "1", Run::PreRun}, "4"));
    t.desk.edit(4, Column::PreRun, "", "00.40,00"); // 4 has run
    t.answer = false;
    t.desk.renumber(first, "4");
    QCOMPARE(t.asked, QStringList({"4 hat in Vorlauf schon 00.40,00; die Zielzeit des Fahrzeugs "
                                   "käme in eine eigene Zeile ohne Startnummer.\nFahrzeug 1 "
                                   "trotzdem in 4 umnummerieren?"}));
    QCOMPARE(onCourse(t.race), QStringList({"1", "3"}));
    t.answer = true;
    t.desk.renumber(first, "5");
    QCOMPARE(onCourse(t.race), QStringList({"5", "3"}));

    t.desk.pick("3"); // 3 overtook
    t.desk.barrier(BarrierCall::Finish, stampAt(51000), Uncertainty(0));
    QCOMPARE(cell(t.race, "3", Run::PreRun), booked(40000));
    QCOMPARE(cell(t.race, "2", Run::PreRun), QString());
    t.restoresAsItIs();
    t.desk.undo(); // the finish, asked
    t.desk.undo(); // 1 to 5
    QCOMPARE(onCourse(t.race), QStringList({"1", "3"}));
    t.desk.undo(); // the time typed for 4
    t.desk.undo(); // 2 to 3
    QCOMPARE(onCourse(t.race), QStringList({"1", "2"}));
    t.desk.redo();
    QCOMPARE(onCourse(t.race), QStringList({"1", "3"}));
    t.restoresAsItIs();
}

// With one car out, its number is the one its finish goes to: renumbered,
// the pick follows, and Ctrl+Z puts the first back.
void TestSeveralCars::theOneCarIsRenumberedAsItsPick() {
    DeskAtTheTable t(false);
    t.desk.pick("2");
    t.desk.barrier(BarrierCall::Start, stampAt(1000), Uncertainty(0));
    const QList<CarOnCourse> cars = t.race.run().cars();
    QCOMPARE(cars.size(), 1);
    QCOMPARE(cars.first().startNumber, QString("2"));
    t.desk.renumber(cars.first(), "4");
    QCOMPARE(t.race.run().pickedStartNumber, QString("4"));
    QVERIFY(t.race.run().carOnCourse());
    t.restoresAsItIs();
    t.desk.undo();
    QCOMPARE(t.race.run().pickedStartNumber, QString("2"));
    t.desk.redo();
    t.desk.barrier(BarrierCall::Finish, stampAt(41000), Uncertainty(0));
    QCOMPARE(cell(t.race, "4", Run::PreRun), booked(40000));
    QCOMPARE(cell(t.race, "2", Run::PreRun), QString());
    QVERIFY_THROWS_EXCEPTION(AppError, t.desk.renumber(cars.first(), "5")); // it is in
    t.restoresAsItIs();
}

// With one car at a time, the journal and the protocol file of a race are
// to the byte what they were before several cars could run: starts by
// barrier, key and button, finishes picked and without number, an uncertain
// stamp, a false start, a stop, a typed time, Berechnen, undo and redo.
void TestSeveralCars::aOneCarRaceIsWrittenAsBefore() {
    QTemporaryDir out;
    FixedClock clock;
    Race race;
    RaceRecorder recorder(
        race, clock, [](const QString&) {}, out.filePath("journal"));
    TimingDesk desk(race, recorder, clock);
    desk.setTimeQuestion([](const QString&) { return true; });
    desk.setSeveralCars(false);
    desk.takeOver(protocolRows({{"7", "Anna Berg", "A", "SC"},
                                {"9", "Ben Kurz", "B", "SC"},
                                {"12", "Cem Dal", "A", "TV"}}),
                  {"7", "9", "12"});
    desk.starterListClosed();
    desk.toggleLock(Barrier::Start);
    desk.toggleLock(Barrier::Finish);
    const auto run = [&](const QString& number, qint64 ms) {
        clock.ms += 1000;
        desk.barrier(BarrierCall::Start, clock.now(), Uncertainty(0));
        clock.ms += ms;
        desk.pick(number);
        desk.barrier(BarrierCall::Finish, clock.now(), Uncertainty(number == "9" ? 5 : 0));
    };
    run("7", 45123);
    run("9", 47010);
    run("", 46550);
    desk.chooseRun(Run::Run1);
    run("7", 44000);
    clock.ms += 500;
    desk.start(RunSource::Key);
    clock.ms += 300;
    desk.falseStart(std::chrono::milliseconds(0));
    desk.start(RunSource::Button);
    clock.ms += 2000;
    desk.stop();
    desk.edit(3, Column::Run1, "", "00.50,00");
    desk.compute(TieRule::RowOrder);
    desk.undo();
    desk.redo();
    desk.setTitle("Seifenkisten");
    recorder.close();
    saveProtocolText(out.filePath("protokoll.txt"), race.texts());
    const QString data = QStringLiteral(TALFIX_TEST_DATA);
    QCOMPARE(fileBytes(out.filePath("protokoll.txt")), fileBytes(data + "/one-car-protokoll.txt"));
    const QStringList journals = QDir(out.filePath("journal")).entryList(QDir::Files);
    QCOMPARE(journals.size(), 1);
    QCOMPARE(fileBytes(out.filePath("journal/" + journals.first())),
             fileBytes(data + "/one-car-journal.txt"));
}

// While "Ziel verschieben?" waits for an answer the timing goes on: a time
// changed meanwhile refuses the move, and nothing the journal cannot replay
// is written.
void TestSeveralCars::aMoveOverTakenWhileAskedIsNotJournalled() {
    QTemporaryDir out;
    FixedClock clock;
    Race race;
    RaceRecorder recorder(
        race, clock, [](const QString&) {}, out.filePath("journal"));
    TimingDesk desk(race, recorder, clock);
    desk.setSeveralCars(true);
    desk.takeOver(protocolRows({{"1"}, {"2"}}), {"1", "2"});
    desk.starterListClosed();
    desk.toggleLock(Barrier::Start);
    desk.toggleLock(Barrier::Finish);
    desk.barrier(BarrierCall::Start, stampAt(1000), Uncertainty(0));
    desk.barrier(BarrierCall::Start, stampAt(5000), Uncertainty(0));
    desk.barrier(BarrierCall::Finish, stampAt(40000), Uncertainty(0)); // to 1
    bool typed = false;
    desk.setTimeQuestion([&](const QString&) {
        if (!std::exchange(typed, true)) // typed over meanwhile, and that asked too
            desk.edit(1, Column::PreRun, "00.39,00", "00.39,50");
        return true;
    });
    const FinishedCar moved = race.run().finished.last();
    const CarOnCourse to = race.run().course.first();
    QVERIFY_THROWS_EXCEPTION(AppError, desk.moveFinish(moved, to));
    QCOMPARE(race.cell(Column::PreRun, 1), QString("00.39,50"));
    QCOMPARE(race.run().course.size(), 1);
    recorder.close();
    const QStringList journals = QDir(out.filePath("journal")).entryList(QDir::Files);
    QStringList skipped;
    QVERIFY(replayJournal(fileBytes(out.filePath("journal/" + journals.last())), &skipped));
    QCOMPARE(skipped, QStringList());
}

TALFIX_CORE_TEST_MAIN(TestSeveralCars)
#include "test_several_cars.moc"
