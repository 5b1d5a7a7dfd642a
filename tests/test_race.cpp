// The race model without a window: its times, its events, the run
// controller's table, and the journal's lines for every event.
#include "CoreTestSupport.h"
#include "journal/EventLines.h"
#include "platform/AppError.h"
#include "protocol/Race.h"
#include "protocol/Ranking.h"
#include "protocol/StarterMerge.h"
#include "timing/RunCommands.h"

namespace {

using namespace RaceEvents;

// A race whose protocol has these rows, Start possible and both barriers free.
std::unique_ptr<Race> raceWith(const QList<QStringList>& rows, const QStringList& numbers = {}) {
    auto race = std::make_unique<Race>();
    race->apply(NewProtocol{NewProtocolKind::Opened, "", protocolHeader(), protocolRows(rows),
                            numbers, ""});
    race->apply(SetLock{Barrier::Start, false});
    race->apply(SetLock{Barrier::Finish, false});
    return race;
}

QStringList column(const Race& race, int c) {
    QStringList out;
    for (int r = 1; r < race.rowCount(); ++r)
        out << race.cell(c, r);
    return out;
}

QString states(const Controls& c) {
    QString s;
    for (bool on : {c.start, c.finish, c.stop, c.falseStart, c.clear, c.settings, c.save, c.word,
                    c.excel, c.web, c.compute})
        s += on ? '+' : '-';
    return s;
}

} // namespace

Q_DECLARE_METATYPE(RaceEvents::MoveTime)

class TestRace : public QObject {
    Q_OBJECT
private slots:
    // A time is a number where its text is one the clock or Σ writes; any
    // other text stays as it was typed, to the letter.
    void timesKeepTheirText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hundredths"); // -1: no number
        QTest::newRow("booked") << "00.45,12" << 4512;
        QTest::newRow("last of the hour") << "59.59,99" << 359999;
        QTest::newRow("total over an hour") << "99.00,01" << 594001;
        QTest::newRow("total from 100 minutes") << "100.00,00" << 600000;
        QTest::newRow("three digits under 100") << "099.00,00" << -1;
        QTest::newRow("sixty seconds") << "12.60,99" << -1;
        QTest::newRow("short") << "0.45,12" << -1;
        QTest::newRow("blank before") << " 00.45,12" << -1;
        QTest::newRow("point for comma") << "00.45.12" << -1;
        QTest::newRow("words") << "Reifen platt" << -1; // marks (DNF) take their German form
        QTest::newRow("empty") << "" << -1;
    }
    void timesKeepTheirText() {
        QFETCH(QString, text);
        QFETCH(int, hundredths);
        const RaceTime t = RaceTime::fromText(text);
        QCOMPARE(t.text(), text);
        QCOMPARE(t.hundredths().value_or(-1), hundredths);
        QCOMPARE(t.isEmpty(), text.isEmpty());
    }

    // Two times are equal where they hold the same: a text however it was
    // made, a mark however it was typed.
    void timesCompareByWhatTheyHold() {
        QCOMPARE(RaceTime::fromText(QString("Reifen ") + "platt"),
                 RaceTime::fromText("Reifen platt"));
        QVERIFY(RaceTime::fromText("Reifen platt") != RaceTime::fromText("Reifen Platt"));
        QCOMPARE(RaceTime::fromText("dnf"), RaceTime::fromMark(RunMark::NotFinished));
        QCOMPARE(RaceTime::fromText("dnf").text(), QString("NiZ"));
        QCOMPARE(RaceTime::fromText("Disq").mark(), std::optional(RunMark::Disqualified));
        QVERIFY(RaceTime::fromText("NiZ") != RaceTime::fromText("NaS"));
        QVERIFY(RaceTime() != RaceTime::fromHundredths(0));
        QVERIFY(RaceTime::fromText("00.45,12") != RaceTime::fromText(" 00.45,12"));
        QVERIFY(!RaceTime::fromText("Reifen platt").mark());
    }

    // The finish stamp decides, however late the display last ran.
    void runTimesComeFromStamps() {
        auto race = raceWith({{"7"}}, {"7"});
        QVERIFY(!runningTime(race->run(), stampAt(100)));
        race->apply(*startCommand(race->run(), stampAt(500), RunSource::Key, "boot"));
        QCOMPARE(*runningTime(race->run(), stampAt(1750)), QString("00.01,25"));
        race->apply(PickStartNumber{"7"});
        const auto finish = finishCommand(race->run(), stampAt(62339), RunSource::Barrier);
        QCOMPARE(std::get<Finish>(*finish).time.text(), QString("01.01,83"));
        race->apply(*finish);
        QVERIFY(!runningTime(race->run(), stampAt(70000)));
        QCOMPARE(race->cell(4, 1), QString("01.01,83"));
        QCOMPARE(race->run().lastTime.text(), QString("01.01,83"));
        QVERIFY(race->run().pickedStartNumber.isEmpty());
        race->apply(*startCommand(race->run(), stampAt(1000), RunSource::Key, "boot"));
        QCOMPARE(stopCommand(race->run(), stampAt(999)).time.text(),
                 QString("00.00,00")); // never negative
    }

    void locksAndControlsRefuseStartAndFinish() {
        auto race = raceWith({{"1"}});
        race->apply(SetLock{Barrier::Start, true});
        QVERIFY(!startCommand(race->run(), stampAt(0), RunSource::Barrier, "boot"));
        race->apply(SetLock{Barrier::Start, false});
        QVERIFY(!finishCommand(race->run(), stampAt(0), RunSource::Key)); // no run on
        race->apply(*startCommand(race->run(), stampAt(0), RunSource::Button, "boot"));
        QVERIFY(
            !startCommand(race->run(), stampAt(5), RunSource::Key, "boot")); // one car at a time
        race->apply(SetLock{Barrier::Finish, true});
        QVERIFY(!finishCommand(race->run(), stampAt(10), RunSource::Barrier));
    }

    void bookingWritesEveryExactMatch() {
        auto race = raceWith({{"7", "", "", "", "00.50,00"}, {"17"}, {"7"}, {" 7"}});
        race->apply(
            Finish{stampAt(0), RunSource::Key, "7", Run::Run1, RaceTime::fromText("00.45,12")});
        QCOMPARE(race->rowCount(), 5); // no new row
        QCOMPARE(column(*race, 5),
                 QStringList({"00.45,12", "", "00.45,12", ""})); // " 7" is another
    }

    // A finish meeting a time or a mark in its cell (live, or replayed from a
    // journal, which applies the same events) leaves it and books a row
    // without start number.
    void bookingNeverOverwrites_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("a time") << "00.41,00";
        QTest::newRow("a mark") << "NiZ";
    }
    void bookingNeverOverwrites() {
        QFETCH(QString, held);
        auto race = raceWith({{"7", "", "", "", "", held}, {"9"}, {"7"}});
        race->apply(
            Finish{stampAt(0), RunSource::Barrier, "7", Run::Run1, RaceTime::booked(45120)});
        QCOMPARE(column(*race, 0), QStringList({"7", "9", "7", ""}));
        QCOMPARE(column(*race, 5), QStringList({held, "", "", "00.45,12"}));
        QVERIFY(race->run().lastFinisher->startNumber.isEmpty());
    }

    void bookingWithoutMatchAddsAnUnassignedRow_data() {
        QTest::addColumn<QString>("startNo");
        QTest::newRow("nothing selected") << "";
        QTest::newRow("nobody has it") << "99";
    }
    void bookingWithoutMatchAddsAnUnassignedRow() {
        QFETCH(QString, startNo);
        auto race = raceWith({{"1"}});
        race->apply(
            Finish{stampAt(0), RunSource::Key, startNo, Run::PreRun, RaceTime::booked(50000)});
        QCOMPARE(race->rowCount(), 3);
        QCOMPARE(column(*race, 0), QStringList({"1", ""}));
        QCOMPARE(column(*race, 4), QStringList({"", "00.50,00"}));
    }

    void bookingIntoAHeaderOnlyProtocol() {
        auto race = raceWith({});
        QCOMPARE(race->rowCount(), 1);
        race->apply(Finish{stampAt(0), RunSource::Key, "3", Run::Run2, RaceTime::booked(60000)});
        QCOMPARE(race->texts().mid(1),
                 QList<QStringList>(
                     {QStringList(9, QString()), {"", "", "", "", "", "", "01.00,00", "", ""}}));
    }

    // Start rewrites the header and empties total and place; the runs stay.
    void startEmptiesTotalsAndWritesTheHeader() {
        auto race = std::make_unique<Race>();
        race->apply(
            NewProtocol{NewProtocolKind::Opened,
                        "",
                        {"Nr", "Wer"},
                        protocolRows({{"1", "A", "", "", "00.50,00", "", "", "01.00,00", "1"}}),
                        {"1"},
                        ""});
        race->apply(SetLock{Barrier::Start, false});
        race->apply(*startCommand(race->run(), stampAt(0), RunSource::Key, "boot"));
        QCOMPARE(
            race->texts(),
            QList<QStringList>({protocolHeader(), {"1", "A", "", "", "00.50,00", "", "", "", ""}}));
    }

    // The run controller, event by event, without a window.
    void controlsFollowTheTable_data() {
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<QString>("expected");
        using E = RunEvent;
        const auto list = [](std::initializer_list<E> e) {
            QList<int> out;
            for (E x : e)
                out << int(x);
            return out;
        };
        QTest::newRow("start-up") << list({}) << "-----+-----";
        QTest::newRow("list") << list({E::StarterListClosed}) << "+----+-----";
        QTest::newRow("start") << list({E::StarterListClosed, E::Start}) << "-+++-------";
        QTest::newRow("finish") << list({E::StarterListClosed, E::Start, E::Finish})
                                << "+---+++++++";
        QTest::newRow("false start")
            << list({E::StarterListClosed, E::Start, E::Stop, E::FalseStart}) << "+---+-----+";
        QTest::newRow("cleared") << list({E::StarterListClosed, E::Start, E::Finish, E::Cleared})
                                 << "-----+-----";
        QTest::newRow("list while times wait")
            << list({E::StarterListClosed, E::Start, E::Finish, E::StarterListClosed})
            << "+---+++++++";
        QTest::newRow("list during a run")
            << list({E::StarterListClosed, E::Start, E::StarterListClosed}) << "-+++-------";
        QTest::newRow("opened at start-up") << list({E::ProtocolOpened}) << "+---+++++++";
        QTest::newRow("opened during a run")
            << list({E::StarterListClosed, E::Start, E::ProtocolOpened}) << "-++++++++++";
        QTest::newRow("opened after a finish")
            << list({E::StarterListClosed, E::Start, E::Finish, E::ProtocolOpened})
            << "+---+++++++";
    }
    void controlsFollowTheTable() {
        QFETCH(QList<int>, events);
        QFETCH(QString, expected);
        Controls c;
        for (int e : events)
            c = controlsAfter(c, RunEvent(e));
        QCOMPARE(states(c), expected);
    }

    // The run controller's state table as the program's description gives it,
    // word for word: each row from every earlier state ("–" keeps the control).
    void controlsAsTheStateTableSays_data() {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("row");
        using E = RunEvent;
        // Start, Ziel, Stopp, Reset, Zero, Option, Save, Word, Excel, Web, BitBtn2
        QTest::newRow("starter list closed")
            << int(E::StarterListClosed) << "if – – – – – – – – – –";
        QTest::newRow("protocol opened")
            << int(E::ProtocolOpened) << "if – – – on on on on on on on";
        QTest::newRow("Start") << int(E::Start) << "off on on on off off off off off off off";
        QTest::newRow("Finish") << int(E::Finish) << "on off off off on on on on on on on";
        QTest::newRow("Stop") << int(E::Stop) << "on off off off on on on on on on on";
        QTest::newRow("false start")
            << int(E::FalseStart) << "on off off off on off off off off off on";
        QTest::newRow("protocol cleared")
            << int(E::Cleared) << "off – – – off on off off off off off";
    }
    void controlsAsTheStateTableSays() {
        QFETCH(int, event);
        QFETCH(QString, row);
        const QStringList cells = row.split(' ');
        QCOMPARE(states(Controls()), QString("-----+-----")); // start-up: only the settings
        for (int before = 0; before < (1 << kControlCount); before += 97) {
            QString prior;
            for (int i = 0; i < kControlCount; ++i)
                prior += before & (1 << i) ? '+' : '-';
            const QString after = states(controlsAfter(controlsFromText(prior), RunEvent(event)));
            for (int i = 0; i < kControlCount; ++i) {
                QChar expected = cells[i] == "on" ? '+' : cells[i] == "off" ? '-' : prior[i];
                // "on if no run is on (Stopp off) and no times wait (Zero off)"
                if (cells[i] == "if")
                    expected = prior[2] == '-' && prior[4] == '-' ? '+' : prior[i];
                QCOMPARE(after[i], expected);
            }
        }
    }

    // A start number typed into the protocol (a late entrant, often into the
    // row of a time booked without number) is offered for the finish and
    // ranked by "Berechnen" like everyone; rows without number go below.
    void lateEntrantIsOfferedAndRanked() {
        auto race = raceWith({{"1", "A", "", "", "", "00.40,00", "00.40,00"},
                              {"", "", "", "", "", "00.41,00", ""},
                              {"2", "B", "", "", "", "00.42,00", "00.42,00"},
                              {"", "", "", "", "", "00.39,00", "00.39,00"}},
                             {"1", "2"});
        race->apply(EditCell{4, Column::StartNumber, "", "9"});
        race->apply(EditCell{4, Column::Name, "", "Nachmelder, Paul"});
        QCOMPARE(race->startNumbers(), QStringList({"1", "2", "9"}));
        race->apply(Compute{kEveryParticipant});
        QCOMPARE(column(*race, Column::StartNumber), QStringList({"9", "1", "2", ""}));
        QCOMPARE(column(*race, Column::Place), QStringList({"1", "2", "3", ""}));
        QCOMPARE(column(*race, Column::Run1).last(), QString("00.41,00")); // kept, below
        // A number no row carries any more is no longer offered.
        race->apply(EditCell{1, Column::StartNumber, "9", ""});
        QCOMPARE(race->startNumbers(), QStringList({"1", "2"}));
    }

    // Undo puts back the protocol and, for a run's step, the car on the
    // course; the locks and the run chosen since stay as the operator set them.
    void undoTakesBackAStepAndNothingElse() {
        auto race = raceWith({{"5", "Anna"}, {"7", "Ben"}}, {"5", "7"});
        race->apply(Start{stampAt(1000), RunSource::Key, "boot"});
        race->apply(PickStartNumber{"5"});
        race->apply(
            Finish{stampAt(3360), RunSource::Key, "5", Run::Run1, RaceTime::fromText("00.02,36")});
        race->apply(EditCell{2, Column::Name, "Ben", "Ben Kurz"});
        QCOMPARE(race->nextUndo()->name, QString("Eingabe „Ben Kurz“ bei 7"));
        const QList<QStringList> finished = race->texts();
        race->apply(SetLock{Barrier::Start, true});
        race->apply(ChooseRun{Run::Run2});
        race->apply(Undo{});
        QCOMPARE(race->cell(Column::Name, 2), QString("Ben"));
        QVERIFY(race->nextUndo()->asks);
        QCOMPARE(race->nextUndo()->name, QString("Zeit 00.02,36 für 5 in Lauf1"));
        race->apply(Undo{});
        QCOMPARE(race->cell(Column::Run1, 1), QString());
        QVERIFY(race->run().carOnCourse()); // the car is back on the course
        QCOMPARE(race->run().pickedStartNumber, QString("5"));
        QVERIFY(race->run().startLocked);
        QCOMPARE(race->run().run, Run::Run2);
        race->apply(Redo{});
        race->apply(Redo{});
        QCOMPARE(race->texts(), finished);
        QVERIFY(!race->run().carOnCourse());
        QVERIFY(!race->nextRedo());
        // A new change forgets what was taken back; a change of nothing is no step.
        race->apply(Undo{});
        race->apply(EditCell{1, Column::Name, "Anna", "Anna"});
        QVERIFY(race->nextRedo());
        race->apply(EditCell{1, Column::Name, "Anna", "Anna Berg"});
        QVERIFY(!race->nextRedo());
        QVERIFY_THROWS_EXCEPTION(AppError, race->apply(Redo{}));
    }

    // A step that adds or removes a row keeps that row, not the whole
    // protocol: a long race day's undo history stays small. Undo and redo
    // put the rows back exactly, and the step taken back is as small.
    void undoOfARowAddedOrRemovedKeepsThatRow_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("finish without number") << 0;
        QTest::newRow("finish into a held cell") << 1;
        QTest::newRow("row deleted") << 2;
        QTest::newRow("finish into a race without rows") << 3;
    }
    void undoOfARowAddedOrRemovedKeepsThatRow() {
        QFETCH(int, which);
        QList<QStringList> rows;
        for (int n = 1; n <= 300; ++n)
            rows << QStringList{QString::number(n), QString("Fahrer %1").arg(n), "", "",
                                n == 7 ? "00.40,00" : ""};
        rows.insert(150, {"", "", "", "", "00.50,00"}); // a time without number, row 151
        auto race = which == 3 ? raceWith({}) : raceWith(rows);
        race->apply(Start{stampAt(1000), RunSource::Key, "boot"});
        const QList<QStringList> before = race->texts();
        const RaceTime time = RaceTime::fromText("00.41,00");
        const RaceEvent events[] = {
            Finish{stampAt(42000), RunSource::Key, "", Run::PreRun, time},
            Finish{stampAt(42000), RunSource::Key, "7", Run::PreRun, time},
            DeleteRow{151},
            Finish{stampAt(42000), RunSource::Key, "", Run::PreRun, time},
        };
        race->apply(events[which]);
        const QList<QStringList> after = race->texts();
        QVERIFY(after.size() != before.size());
        QVERIFY(race->nextUndo());
        QVERIFY(!race->nextUndo()->allRows);
        QVERIFY(race->nextUndo()->rowChanges.size() <= 3);
        race->apply(Undo{});
        QCOMPARE(race->texts(), before);
        QVERIFY(!race->nextRedo()->allRows);
        QVERIFY(race->nextRedo()->rowChanges.size() <= 3);
        race->apply(Redo{});
        QCOMPARE(race->texts(), after);
        race->apply(Undo{});
        QCOMPARE(race->texts(), before);
    }

    // A run ended without a time (stop, false start) ends its pick: the next
    // car's time never goes to the car that did not run.
    void aRunWithoutTimeDropsItsPick() {
        auto race = raceWith({{"5"}, {"7"}}, {"5", "7"});
        for (const RaceEvent& end : {RaceEvent(Stop{stampAt(2000), RaceTime::fromText("00.01,00")}),
                                     RaceEvent(FalseStart{})}) {
            race->apply(PickStartNumber{"5"});
            race->apply(Start{stampAt(1000), RunSource::Key, "boot"});
            race->apply(end);
            QCOMPARE(race->run().pickedStartNumber, QString());
        }
    }

    // A starter list taken over keeps the times of those who stay, by start
    // number; those who leave with times are named for the operator to keep.
    void starterListMergesByStartNumber_data() {
        QTest::addColumn<QList<QStringList>>("protocol");
        QTest::addColumn<QList<QStringList>>("list");
        QTest::addColumn<QList<QStringList>>("merged");
        QTest::addColumn<QStringList>("leaving");
        const QStringList timed7{"7", "Anna", "U12", "SV", "00.40,00", "00.41,00"};
        QTest::newRow("late entrant added")
            << QList<QStringList>{timed7, {"9", "Ben"}}
            << QList<QStringList>{{"7", "Anna Berg", "U14", "SV"}, {"9", "Ben"}, {"11", "Paul"}}
            << QList<QStringList>{{"7", "Anna Berg", "U14", "SV", "00.40,00", "00.41,00"},
                                  {"9", "Ben"},
                                  {"11", "Paul"}}
            << QStringList();
        QTest::newRow("reordered, blanks around numbers")
            << QList<QStringList>{timed7, {"9", "Ben", "", "", "", "00.39,00"}}
            << QList<QStringList>{{" 9", "Ben"}, {"7 ", "Anna"}}
            << QList<QStringList>{{" 9", "Ben", "", "", "", "00.39,00"},
                                  {"7 ", "Anna", "", "", "00.40,00", "00.41,00"}}
            << QStringList();
        QTest::newRow("leaving with times, leaving without, a time without number")
            << QList<QStringList>{timed7, {"9", "Ben"}, {"", "", "", "", "", "00.44,00"}}
            << QList<QStringList>{{"12", "Cem"}}
            << QList<QStringList>{{"12", "Cem"}, {"", "", "", "", "", "00.44,00"}}
            << QStringList{"7"};
        QTest::newRow("a number twice matches in order")
            << QList<QStringList>{{"3", "A", "", "", "00.30,00"}, {"3", "B", "", "", "00.31,00"}}
            << QList<QStringList>{{"3", "A"}, {"3", "B"}}
            << QList<QStringList>{{"3", "A", "", "", "00.30,00"}, {"3", "B", "", "", "00.31,00"}}
            << QStringList();
    }
    void starterListMergesByStartNumber() {
        QFETCH(QList<QStringList>, protocol);
        QFETCH(QList<QStringList>, list);
        QFETCH(QList<QStringList>, merged);
        QFETCH(QStringList, leaving);
        const StarterMerge merge = mergeStarters(protocolRows(protocol), protocolRows(list));
        QCOMPARE(merge.rows, protocolRows(merged));
        QCOMPARE(startNumbersOf(merge.leaving), leaving);
        QCOMPARE(mergedRows(merge, true).size(), merged.size() + leaving.size());
    }

    // "Ersetzen" and "Satz löschen" act on unassigned rows only, with another row beside them.
    void rowEditsNeedAnUnassignedRow() {
        auto race = raceWith({{"1"}, {"", "", "", "", "00.33,00"}, {"1"}});
        race->apply(Replace{1, 4, "1"}); // a row with a number: nothing
        race->apply(Replace{2, 4, ""});  // no number picked: nothing
        QCOMPARE(column(*race, 4), QStringList({"", "00.33,00", ""}));
        race->apply(Replace{2, 4, "1"});
        QCOMPARE(column(*race, 4), QStringList({"00.33,00", "00.33,00", "00.33,00"}));
        race->apply(DeleteRow{1});
        race->apply(DeleteRow{9});
        QCOMPARE(race->rowCount(), 4);
        race->apply(DeleteRow{2});
        QCOMPARE(column(*race, 0), QStringList({"1", "1"}));
        QVERIFY_THROWS_EXCEPTION(AppError, race->apply(EditCell{5, 0, "", "x"}));
        QVERIFY_THROWS_EXCEPTION(AppError, race->apply(EditCell{1, 9, "", "x"}));
    }

    // The race places equal totals by the rule of its last "Berechnen": one
    // that fails, a starter list taken over and a protocol cleared keep it,
    // undo and redo take it back and again with the places, a protocol
    // opened or restored brings its own.
    void raceKeepsTheRuleOfItsLastCompute() {
        QCOMPARE(Race().ties(), TieRule::RowOrder);
        QCOMPARE(Race(TieRule::SharedPlace).ties(), TieRule::SharedPlace);
        auto race = raceWith({{"1", "", "", "", "", "00.40,00", "00.40,00"},
                              {"2", "", "", "", "", "00.41,00", "00.41,00"},
                              {"3", "", "", "", "", "00.41,00", "00.41,00"}},
                             {"1", "2", "3"});
        const auto placedBy = [&](TieRule ties, const QStringList& places) {
            QCOMPARE(race->ties(), ties);
            QCOMPARE(column(*race, Column::Place), places);
        };
        race->apply(Compute{kEveryParticipant, TieRule::SharedPlace});
        placedBy(TieRule::SharedPlace, {"1", "2", "2"});
        race->apply(Compute{kEveryParticipant, TieRule::RowOrder});
        placedBy(TieRule::RowOrder, {"1", "2", "3"});
        race->apply(Undo{});
        placedBy(TieRule::SharedPlace, {"1", "2", "2"});
        race->apply(Redo{});
        placedBy(TieRule::RowOrder, {"1", "2", "3"});
        race->apply(Undo{});
        race->apply(EditCell{1, Column::Run1, "00.40,00", "00.4x,00"});
        QVERIFY_THROWS_EXCEPTION(AppError, race->apply(Compute{kEveryParticipant}));
        placedBy(TieRule::SharedPlace, {"1", "2", "2"});
        race->apply(Undo{});
        race->apply(NewProtocol{NewProtocolKind::StartersTakenOver, "", protocolHeader(),
                                race->rows(), race->startNumbers(), ""});
        placedBy(TieRule::SharedPlace, {"1", "2", "2"});
        race->apply(clearedProtocol(*race));
        QCOMPARE(race->ties(), TieRule::SharedPlace);
        race->apply(Undo{});
        placedBy(TieRule::SharedPlace, {"1", "2", "2"});
        for (const NewProtocolKind kind : {NewProtocolKind::Opened, NewProtocolKind::Restored}) {
            const TieRule before = race->ties();
            const TieRule brought =
                before == TieRule::RowOrder ? TieRule::SharedPlace : TieRule::RowOrder;
            race->apply(NewProtocol{kind, "", protocolHeader(), race->rows(), race->startNumbers(),
                                    "", std::nullopt, false, brought});
            QCOMPARE(race->ties(), brought);
        }
        // A "Berechnen" that changes only the rule is a step of its own.
        auto untied = raceWith({{"1", "", "", "", "", "00.40,00", "00.40,00"},
                                {"2", "", "", "", "", "00.41,00", "00.41,00"}},
                               {"1", "2"});
        untied->apply(Compute{kEveryParticipant});
        const quint64 steps = untied->stepsDone();
        untied->apply(Compute{kEveryParticipant}); // changes nothing
        QCOMPARE(untied->stepsDone(), steps);
        untied->apply(Compute{kEveryParticipant, TieRule::SharedPlace});
        QCOMPARE(untied->stepsDone(), steps + 1);
        untied->apply(Undo{});
        QCOMPARE(untied->ties(), TieRule::RowOrder);
    }

    // The rule a protocol's places show: the first two placed rows of equal
    // total share their place or follow each other; nothing without such a pair.
    void placesShowTheirRule_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("shown"); // -1: none
        const auto row = [](const char* number, const char* total, const char* place) {
            return QStringList{number, "", "", "", "", "", "", total, place};
        };
        QTest::newRow("no tie") << QList{row("1", "01.20,00", "1"), row("2", "01.22,00", "2")}
                                << -1;
        QTest::newRow("sharing") << QList{row("1", "01.20,00", "1"), row("2", "01.22,00", "2"),
                                          row("3", "01.22,00", "2"), row("4", "01.30,00", "4")}
                                 << int(TieRule::SharedPlace);
        QTest::newRow("one after the other")
            << QList{row("1", "01.22,00", "1"), row("2", "01.22,00", "2")}
            << int(TieRule::RowOrder);
        QTest::newRow("not computed") << QList{row("1", "", ""), row("2", "", "")} << -1;
        QTest::newRow("equal, one without place")
            << QList{row("1", "01.22,00", "1"), row("2", "01.22,00", "")} << -1;
        QTest::newRow("marked") << QList{row("1", "NiZ", ""), row("2", "NiZ", "")} << -1;
    }
    void placesShowTheirRule() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, shown);
        const auto ties = tiesShownBy(protocolRows(rows));
        QCOMPARE(ties ? int(*ties) : -1, shown);
    }

    // A time booked into the wrong run goes into the right one of its row;
    // a cell changed since, the same run, a cell with nothing or a row that
    // is not there refuse it, and nothing changes. Ctrl+Z moves it back.
    void aTimeIsMovedToItsRun_data() {
        QTest::addColumn<QStringList>("row"); // Vorlauf, Lauf1, Lauf2 of number 7
        QTest::addColumn<MoveTime>("move");
        QTest::addColumn<QStringList>("after"); // empty: refused
        QTest::addColumn<QString>("name");
        QTest::newRow("into an empty run")
            << QStringList{"00.45,12", "", ""}
            << (MoveTime{1, Run::PreRun, Run::Run1, "00.45,12", ""})
            << QStringList{"", "00.45,12", ""} << "Zeit 00.45,12 für 7 von Vorlauf nach Lauf1";
        QTest::newRow("over a time")
            << QStringList{"00.45,12", "", "00.50,00"}
            << (MoveTime{1, Run::PreRun, Run::Run2, "00.45,12", "00.50,00"})
            << QStringList{"", "", "00.45,12"} << "Zeit 00.45,12 für 7 von Vorlauf nach Lauf2";
        QTest::newRow("a mark, back")
            << QStringList{"", "NiZ", ""} << (MoveTime{1, Run::Run1, Run::PreRun, "NiZ", ""})
            << QStringList{"NiZ", "", ""} << "„NiZ“ für 7 von Lauf1 nach Vorlauf";
        QTest::newRow("time changed since")
            << QStringList{"00.45,13", "", ""}
            << (MoveTime{1, Run::PreRun, Run::Run1, "00.45,12", ""}) << QStringList() << "";
        QTest::newRow("a time arrived there since")
            << QStringList{"00.45,12", "00.41,00", ""}
            << (MoveTime{1, Run::PreRun, Run::Run1, "00.45,12", ""}) << QStringList() << "";
        QTest::newRow("same run") << QStringList{"00.45,12", "", ""}
                                  << (MoveTime{1, Run::PreRun, Run::PreRun, "00.45,12", "00.45,12"})
                                  << QStringList() << "";
        QTest::newRow("nothing to move")
            << QStringList{"", "", ""} << (MoveTime{1, Run::PreRun, Run::Run1, "", ""})
            << QStringList() << "";
        QTest::newRow("no such row")
            << QStringList{"00.45,12", "", ""}
            << (MoveTime{3, Run::PreRun, Run::Run1, "00.45,12", ""}) << QStringList() << "";
    }
    void aTimeIsMovedToItsRun() {
        QFETCH(QStringList, row);
        QFETCH(MoveTime, move);
        QFETCH(QStringList, after);
        QFETCH(QString, name);
        auto race = raceWith({QStringList{"7", "Anna", "", ""} + row, {"9", "Ben"}}, {"7", "9"});
        const QList<QStringList> before = race->texts();
        if (after.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(AppError, race->apply(move));
            QCOMPARE(race->texts(), before);
            return;
        }
        race->apply(move);
        QCOMPARE(race->texts()[1].mid(Column::PreRun, 3), after);
        QCOMPARE(race->texts()[2], before[2]);
        QVERIFY(race->unsaved());
        QCOMPARE(race->nextUndo()->name, name);
        race->apply(Undo{});
        QCOMPARE(race->texts(), before);
        race->apply(Redo{});
        QCOMPARE(race->texts()[1].mid(Column::PreRun, 3), after);
    }

    // "Berechnen" meeting a text it cannot read changes nothing.
    void failedComputationChangesNothing() {
        auto race = raceWith(
            {{"1", "", "", "", "", "00.10,00", "00.10,00"}, {"2", "", "", "", "", "00.4x,00"}});
        int shown = 0;
        connect(race.get(), &Race::cellsChanged, this, [&] { ++shown; });
        QVERIFY_THROWS_EXCEPTION(AppError, race->apply(Compute{2}));
        QCOMPARE(column(*race, 7), QStringList({"", ""}));
        QCOMPARE(shown, 0);
    }

    // Every event that is a line of the journal reads back as itself.
    void everyEventReadsBackFromItsLine_data() {
        QTest::addColumn<int>("which");
        const char* names[] = {"start",
                               "finish",
                               "finish without number",
                               "stop",
                               "false start",
                               "cell",
                               "replace",
                               "delete row",
                               "compute",
                               "title",
                               "run",
                               "lock",
                               "pick",
                               "list closed",
                               "uncertain start",
                               "uncertain finish",
                               "shared places",
                               "saved",
                               "undo",
                               "redo",
                               "start of a car",
                               "finish of a car",
                               "uncertain finish of a car",
                               "starter picked",
                               "several cars",
                               "NiZ",
                               "cancelled",
                               "finish moved",
                               "car renumbered",
                               "car without number renumbered",
                               "time moved",
                               "time moved over another"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void everyEventReadsBackFromItsLine() {
        QFETCH(int, which);
        const RaceEvent events[] = {
            Start{stampAt(1234), RunSource::Barrier, "3f2a-boot"},
            Finish{stampAt(5678), RunSource::Key, "7", Run::Run2, RaceTime::fromText("00.45,12")},
            Finish{stampAt(5679), RunSource::Button, "", Run::PreRun,
                   RaceTime::fromText("01.00,00")},
            Stop{stampAt(9), RaceTime::fromText("00.03,00")},
            FalseStart{},
            EditCell{3, 5, "old\ttext", "new\\text\n"},
            Replace{4, 6, "12"},
            DeleteRow{2},
            Compute{17},
            SetTitle{"Seifenkisten 2026"},
            ChooseRun{Run::Run1},
            SetLock{Barrier::Finish, true},
            PickStartNumber{"9"},
            StarterListClosed{},
            Start{stampAt(1300), RunSource::Barrier, "3f2a-boot", Uncertainty(14)},
            Finish{stampAt(5700), RunSource::Barrier, "8", Run::Run1,
                   RaceTime::fromText("00.44,10"), Uncertainty(69)},
            Compute{5, TieRule::SharedPlace},
            Saved{"/home/zeit/Protokoll.txt"},
            Undo{"Zeit 00.02,36 für 5 in Lauf1"},
            Redo{"Berechnen"},
            Start{stampAt(1400), RunSource::Key, "3f2a-boot", {}, "12", "14"},
            Finish{stampAt(5800),
                   RunSource::Barrier,
                   "12",
                   Run::Run2,
                   RaceTime::fromText("00.44,40"),
                   {},
                   stampAt(1400)},
            Finish{stampAt(5801), RunSource::Barrier, "", Run::Run2, RaceTime::fromText("00.44,41"),
                   Uncertainty(9), stampAt(1401)},
            PickStarter{"14"},
            SetSeveralCars{true},
            TakeOff{stampAt(1400), "12", true},
            TakeOff{stampAt(1400), "", false},
            MoveFinish{stampAt(5800), stampAt(1400), "12", stampAt(1500), "14"},
            RenumberCar{stampAt(1400), "12", "21"},
            RenumberCar{stampAt(1401), "", "7"},
            MoveTime{3, Run::PreRun, Run::Run1, "00.45,12", ""},
            MoveTime{1, Run::Run2, Run::PreRun, "NiZ", "00.40,00"}};
        const auto line = eventLine(events[which]);
        QVERIFY(line);
        const JournalLine journalled{QDateTime::currentDateTime(), line->stampMs.value_or(42),
                                     line->event, line->fields};
        const auto parsed = parseJournalLine(journalLineText(journalled));
        QVERIFY(parsed);
        const auto back = lineEvent(*parsed);
        QVERIFY(back);
        QCOMPARE(back->index(), events[which].index());
        const auto again = eventLine(*back);
        QCOMPARE(again->event, line->event);
        QCOMPARE(again->fields, line->fields);
        QCOMPARE(again->stampMs.has_value(), line->stampMs.has_value());
        if (line->stampMs)
            QCOMPARE(*again->stampMs, *line->stampMs);
    }

    // A barrier's stamp off by more than the hundredths hide is marked; the
    // mark is the last field, so older readers see the line as before.
    void uncertainStampsAreMarked() {
        using namespace RaceEvents;
        const auto fields = [](int ms) {
            return eventLine(Finish{stampAt(0), RunSource::Barrier, "7", Run::Run1,
                                    RaceTime::fromText("00.45,12"), Uncertainty(ms)})
                ->fields;
        };
        QCOMPARE(fields(2).size(), 4);
        QCOMPARE(fields(3).value(4), QString("unsicher ±3 ms"));
        QCOMPARE(eventLine(Start{stampAt(0), RunSource::Barrier, "b", Uncertainty(14)})->fields,
                 QStringList({"Lichtschranke", "b", "unsicher ±14 ms"}));
        // With several cars, the fields of the car follow the mark's place.
        QCOMPARE(eventLine(Start{stampAt(0), RunSource::Barrier, "b", {}, "7", "8"})->fields,
                 QStringList({"Lichtschranke", "b", "", "7", "8"}));
    }
};

TALFIX_CORE_TEST_MAIN(TestRace)
#include "test_race.moc"
