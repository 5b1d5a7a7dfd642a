// Several cars on the course, through the window as the operator times them:
// starts by the start barrier 10 s apart, finishes in order, overtaking
// picked in "Ziel Start-Nr.", NiZ and Abbrechen on the course list, a false
// start, a finish moved, a car renumbered, Ctrl+Z, and the live page with the
// cars out there.
#include "HttpGet.h"
#include "RaceAtTheTable.h"
#include "timing/ClockDisplay.h"

#include "app/CoursePanel.h"
#include "settings/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTcpServer>
#include <QTreeWidget>

class TestCourseWindow : public RaceAtTheTable {
    Q_OBJECT

    quint16 m_port = 0;

    QComboBox* starterBox() { return part<QComboBox>(*w, "StarterBox"); }
    QComboBox* finishBox() { return part<QComboBox>(*w, "ComboBox2"); }
    QTreeWidget* courseList() { return part<QTreeWidget>(*w, "CourseList"); }

    void barrier(BarrierCall call) { w->desk().barrier(call, clock.now(), Uncertainty(0)); }
    QStringList onCourse() {
        QStringList numbers;
        for (int i = 0; i < courseList()->topLevelItemCount(); ++i)
            numbers << courseList()->topLevelItem(i)->text(0);
        return numbers;
    }
    QString preRun(const QString& number) {
        for (const ProtocolRow& row : protocol().rows())
            if (row.startNumber == number)
                return row.text(Column::PreRun);
        return "–";
    }
    // Four cars started by the barrier 10 s apart, from 1 on.
    void fourCarsOut() {
        for (int car = 0; car < 4; ++car) {
            barrier(BarrierCall::Start);
            clock.advance(10000);
        }
    }

private slots:
    void init() {
        beginTest();
        testSettings().setValue("MehrereFahrzeuge", 1);
        QTcpServer free;
        QVERIFY(free.listen(QHostAddress::LocalHost));
        m_port = free.serverPort();
        free.close();
        testSettings().setValue("LivePort", m_port);
        startProgram();
        QTRY_VERIFY(protocol().run().severalCars);
        takeOver({{"1", "Anna Berg"},
                  {"2", "Ben Kurz"},
                  {"3", "Cem Dal"},
                  {"4", "Dora Eck"},
                  {"5", "Emil Fuchs"}});
    }
    void cleanup() { endTest(); }

    // The form: the start box beside START offers the first, the course
    // list over the grid, the finish box the cars out there.
    void theFormShowsTheCourse() {
        QVERIFY(starterBox()->isVisible());
        QVERIFY(!part<QLabel>(*w, "Label11")->isVisible());
        QCOMPARE(starterBox()->currentText(), QString("1"));
        QVERIFY(part<CoursePanel>(*w, "CoursePanel")->isVisible());
        QVERIFY(part<StringGrid>(*w, "StringGrid1")->y() >=
                part<CoursePanel>(*w, "CoursePanel")->geometry().bottom());
        fourCarsOut();
        QCOMPARE(onCourse(), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(unnamedControls(*w), QStringList()); // the course list too
        QCOMPARE(starterBox()->currentText(), QString("5"));
        QCOMPARE(finishBox()->count(), 4);
        QVERIFY(part<QPushButton>(*w, "StartBitBtn")->isVisible());
        QVERIFY(part<QPushButton>(*w, "StartBitBtn")->isEnabled());
        w->tick();
        // The big display runs for the car the next finish goes to: the oldest.
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.40,00"));
        QCOMPARE(courseList()->topLevelItem(3)->text(3), QString("00.10,00"));
        finishBox()->setCurrentIndex(finishBox()->findText("3"));
        w->tick();
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.20,00"));
    }

    // Finishing in order, overtaking picked, one taken off with NiZ, one
    // cancelled: every time is its own finish minus its own start.
    void everyCarGetsItsOwnTime() {
        fourCarsOut(); // starts at 0, 10, 20, 30 s from here: now 40 s
        clock.advance(5120);
        barrier(BarrierCall::Finish);                                // 1: 45.12
        courseList()->setCurrentItem(courseList()->topLevelItem(1)); // 3 stopped on the course
        part<QPushButton>(*w, "NotFinishedBtn")->click();
        QCOMPARE(onCourse(), QStringList({"2", "4"}));
        finishBox()->setCurrentIndex(finishBox()->findText("4")); // 4 overtook 2
        clock.advance(1000);
        barrier(BarrierCall::Finish); // 4: 16.12
        clock.advance(1000);
        barrier(BarrierCall::Finish); // 2: 37.12
        QCOMPARE(preRun("1"), QString("00.45,12"));
        QCOMPARE(preRun("2"), QString("00.37,12"));
        QCOMPARE(preRun("3"), QString("NiZ"));
        QCOMPARE(preRun("4"), QString("00.16,12"));
        QVERIFY(onCourse().isEmpty());
        QVERIFY(part<QToolButton>(*w, "SaveSB")->isEnabled()); // the course is empty

        barrier(BarrierCall::Start); // 5
        keyToWindow(Qt::Key_F9);     // "Abbrechen" for the car the display shows
        QVERIFY(onCourse().isEmpty());
        QCOMPARE(preRun("5"), QString());
    }

    // A false start takes back the latest start only, its car the next to
    // start; Ctrl+Z after a finish puts the car back on the course.
    void falseStartAndUndo() {
        barrier(BarrierCall::Start);
        clock.advance(3000);
        barrier(BarrierCall::Start);
        part<QPushButton>(*w, "FalseStartBtn")->click();
        QCOMPARE(onCourse(), QStringList{"1"});
        QCOMPARE(starterBox()->currentText(), QString("2"));
        clock.advance(40000);
        barrier(BarrierCall::Finish);
        QCOMPARE(preRun("1"), QString("00.43,00"));
        answerConfirmation(true);
        keyToWindow(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(onCourse(), QStringList{"1"});
        QCOMPARE(preRun("1"), QString());
        clock.advance(2000);
        barrier(BarrierCall::Finish);
        QCOMPARE(preRun("1"), QString("00.45,00"));
    }

    // A finish given to the wrong car is moved afterwards: the question names
    // the new time, both stamps are kept.
    void aFinishIsMoved() {
        barrier(BarrierCall::Start); // 1
        clock.advance(5000);
        barrier(BarrierCall::Start); // 2
        clock.advance(40000);
        barrier(BarrierCall::Finish); // went to 1; it was 2
        onModal([](QWidget* d) {
            QCOMPARE(unnamedControls(*d), QStringList());
            auto* cars = part<QComboBox>(*d, "CarBox");
            QCOMPARE(cars->currentText(), QString("2 – auf der Strecke"));
            answerConfirmation(true);
            part<QPushButton>(*d, "Button1")->click();
        });
        part<QPushButton>(*w, "MoveFinishBtn")->click();
        QCOMPARE(preRun("1"), QString());
        QCOMPARE(preRun("2"), QString("00.40,00"));
        QCOMPARE(onCourse(), QStringList{"1"});
    }

    // A car started under the wrong number gets its own from the course list,
    // among the numbers not out there; the start box offers the number it
    // freed. Ctrl+Z takes it back without a question, and after a crash the
    // car is still out under its new number, timed from its own start.
    void aCarIsRenumberedOnTheCourse() {
        fourCarsOut();                                               // now 40 s after the first
        courseList()->setCurrentItem(courseList()->topLevelItem(1)); // "2", but it was 5
        onModal([](QWidget* d) {
            QCOMPARE(d->objectName(), QString("RenumberDialog"));
            QCOMPARE(part<QComboBox>(*d, "CarBox")->currentText(),
                     QString("2 – Ben Kurz (Vorlauf)"));
            auto* numbers = part<QComboBox>(*d, "NumberBox");
            QCOMPARE(numbers->count(), 1);
            QCOMPARE(numbers->itemText(0), QString("5 – Emil Fuchs"));
            QVERIFY(!part<QPushButton>(*d, "Button1")->isEnabled()); // no number guessed
            numbers->setCurrentIndex(0);
            part<QPushButton>(*d, "Button1")->click();
        });
        part<QPushButton>(*w, "RenumberBtn")->click();
        QCOMPARE(onCourse(), QStringList({"1", "5", "3", "4"}));
        QCOMPARE(starterBox()->currentText(), QString("2"));
        QVERIFY(part<QAction>(*w, "UndoItem")
                    ->text()
                    .startsWith("Rückgängig: Fahrzeug 2 in 5 umnummeriert"));
        keyToWindow(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(onCourse(), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(starterBox()->currentText(), QString("5"));
        keyToWindow(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(onCourse(), QStringList({"1", "5", "3", "4"}));
        crash();
        answerConfirmation(true); // restore
        startProgram();
        QCOMPARE(onCourse(), QStringList({"1", "5", "3", "4"}));
        QCOMPARE(starterBox()->currentText(), QString("2"));
        clock.advance(5000);
        finishBox()->setCurrentIndex(finishBox()->findText("5"));
        barrier(BarrierCall::Finish);
        QCOMPARE(preRun("5"), QString("00.35,00")); // from the start at 10 s
        QCOMPARE(preRun("2"), QString());
    }

    // The live page lists the cars on the course, each with its start as a
    // time of day, and says how many are out there.
    void theLivePageShowsTheCourse() {
        barrier(BarrierCall::Start);
        clock.advance(1000);
        barrier(BarrierCall::Start);
        QJsonObject json;
        QTRY_VERIFY(
            (json =
                 QJsonDocument::fromJson(httpGet(m_port, "/results.json").body).object())["course"]
                .toArray()
                .size() == 2);
        const QJsonObject second = json["course"].toArray().at(1).toObject();
        QCOMPARE(second["startNumber"].toString(), QString("2"));
        QCOMPARE(second["name"].toString(), QString("Ben Kurz"));
        QCOMPARE(second["run"].toString(), QString("Vorlauf"));
        QCOMPARE(json["clock"].toString(), QString("2 Fahrzeuge sind auf der Strecke …"));
        const HttpAnswer page = httpGet(m_port, "/");
        QVERIFY(page.body.contains("<h2>Auf der Strecke</h2>"));
        QVERIFY(page.body.contains("<td>Ben Kurz</td>"));
    }
};

TALFIX_TEST_MAIN(TestCourseWindow)
#include "test_course_window.moc"
