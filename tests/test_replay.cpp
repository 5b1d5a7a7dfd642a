// Restoring replays the journal through the same apply as the live race: for
// random sequences of what an operator does, a window started after a crash
// shows the protocol the crashed one showed, byte for byte, and the run as it stood.
#include "WindowHelpers.h"
#include "journal/EventLines.h"
#include "platform/StringGrid.h"
#include "protocol/ProtocolFile.h"
#include "protocol/StartNumberDialog.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QRadioButton>
#include <random>

namespace {

// Each entry is drawn with the same chance, 1 in 8. The mix is deliberate: complete times, one
// with 60 in its middle field, one with too few digits, a mark, and the empty text, which clears a
// cell that held a time.
const QStringList kTimes = {"00.45,12", "00.47,01", "01.02,99", "00.00,00",
                            "12.60,99", "",         "0.45,1",   "DNF"};

} // namespace

// Each sequence seeds the generator, starts a window, closes a random starter list and issues
// random commands; then the window is destroyed and a second one must show the same bytes. Answers
// to modal questions are set up before the action that raises them, because that action does not
// return until the question is closed.
class TestReplay : public QObject {
    Q_OBJECT

    ManualClock clock;
    // Reseeded for every sequence. All random choices come from here through pick(), so one added
    // or reordered draw changes everything a seed does after it. The distribution's results may
    // also differ between standard libraries.
    std::mt19937 random;
    // Declared after the clock it is built with, so it is destroyed first.
    std::unique_ptr<MainWindow> w;
    QTimer errorBoxes;
    QTemporaryDir files;
    QString openedFile; // a protocol the operator opens now and then

    // Gives 0 to n - 1. n must be at least 1, as a distribution whose upper bound lies below its
    // lower one is undefined.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // The protocol as its file has it, the numbers offered, the title, and the run's state.
    QByteArray shown() const {
        return protocolTextBytes(w->race().texts()) + '\n' +
               w->race().startNumbers().join('|').toUtf8() + '\n' + w->race().title().toUtf8() +
               '\n' + runStateFields(w->race().run(), false).join('|').toUtf8();
    }

    void startWindow() {
        w = std::make_unique<MainWindow>(clock);
        w->show();
        QCoreApplication::processEvents(); // activation, and with it any question
        // Without its timeouts, the window changes only through the commands a sequence issues.
        part<QTimer>(*w, "Timer1")->stop();
    }

    void takeOverStarters() {
        QList<QStringList> rows;
        QStringList numbers;
        // n is drawn once, in the initializer, and is at least 1, so there is a row to pick below
        // the heading.
        for (int i = 0, n = 1 + pick(6); i < n; ++i) {
            numbers << QString::number(1 + pick(9)); // now and then a number twice
            rows << QStringList{numbers.last(), QString("Fahrer %1").arg(i), "A", "SC"};
        }
        setProtocol(*w, rows, numbers);
        w->recorder().record(RaceEvents::StarterListClosed{});
    }

    void typeIntoACell() {
        const int row = 1 + pick(w->race().rowCount() - 1);
        // One time in ten the start number in column 0, otherwise one of columns 4 to 6.
        const int column = pick(10) == 0 ? 0 : 4 + pick(3);
        const QString text = column == 0 ? QString::number(pick(10)) : kTimes[pick(kTimes.size())];
        // Typing over a booked time asks first, and either answer is given.
        if (column != 0 && !w->race().cell(column, row).isEmpty() &&
            w->race().cell(column, row) != text)
            answerConfirmation(pick(2) == 0);
        // The race counts its heading as row 0 and the model does not: race row 3 is model row 2.
        QAbstractItemModel* cells = part<StringGrid>(*w, "StringGrid1")->model();
        cells->setData(cells->index(row - 1, column), text, Qt::EditRole);
    }

    // Ctrl+Z or Ctrl+Y; a start or finish taken back asks, and either answer is given.
    void undoOrRedo() {
        const bool undo = pick(3) != 0;
        const UndoStep* step = undo ? w->race().nextUndo() : w->race().nextRedo();
        // step is null when there is nothing to take back or redo; the key is pressed all the
        // same, with no answer set up.
        if (step && step->asks)
            answerConfirmation(pick(4) != 0);
        QTest::keyClick(w->windowHandle(), undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
    }

    // Tells beforehand whether giving this number to the row raises a question. Example: an
    // unassigned row holds 00.47,01 and a row with number 3 holds 00.45,12 in the same column, so
    // giving it 3 yields true; an empty or equal cell there does not. With a number entered twice,
    // one differing row is enough.
    bool replacesABookedTime(int row, int column, const QString& number) {
        const Race& race = w->race();
        if (!race.isUnassignedRow(row))
            return false;
        const QString text = race.cell(column, row);
        for (int r = 1; r < race.rowCount(); ++r)
            if (race.cell(0, r) == number && !race.cell(column, r).isEmpty() &&
                race.cell(column, r) != text)
                return true;
        return false;
    }

    void onTheCurrentRow(const char* action, const QString& answer = QString()) {
        auto* grid = part<StringGrid>(*w, "StringGrid1");
        // Column first, then row.
        grid->setCurrentCell(4 + pick(3), 1 + pick(w->race().rowCount() - 1));
        if (QByteArray(action) == "N21" &&
            replacesABookedTime(grid->currentRow(), grid->currentCol(), answer))
            answerConfirmation(pick(2) == 0); // asked first, and either answer is given
        if (QByteArray(action) == "N21")
            onModal(
                [answer](QWidget* d) {
                    part<QComboBox>(*d, "ComboBox1")->setEditText(answer);
                    part<QPushButton>(*d, "Button1")->click();
                },
                &StartNumberDialog::staticMetaObject);
        part<QAction>(*w, action)->trigger();
    }

    void operatorCommand() {
        // Moves time on by 0 to 89,999 ms before each command, so bookings get varying times.
        clock.advance(pick(90000));
        QWindow* keys = w->windowHandle();
        switch (pick(16)) {
        case 0:
            QTest::keyClick(keys, Qt::Key_F5);
            break;
        case 1:
            w->desk().startAt(clock.now(), RunSource::Barrier);
            break;
        case 2:
        case 3:
            // Ranges from -1, no selection, to the last entry; an empty list gives -1.
            part<QComboBox>(*w, "ComboBox2")
                ->setCurrentIndex(pick(part<QComboBox>(*w, "ComboBox2")->count() + 1) - 1);
            QTest::keyClick(keys, Qt::Key_F7);
            break;
        case 4:
            // Each button has one chance in three: 1/3 for the first, then half of the remaining
            // 2/3 for each of the others.
            part<QRadioButton>(*w, pick(3) == 0   ? "RadioButton1"
                                   : pick(2) == 0 ? "RadioButton2"
                                                  : "RadioButton3")
                ->setChecked(true);
            break;
        case 5:
            typeIntoACell();
            break;
        case 6:
            part<QPushButton>(*w, "BitBtn2")->click();
            break;
        case 7:
            onTheCurrentRow("N21", QString::number(pick(10)));
            break;
        case 8:
            onTheCurrentRow("N11");
            break;
        case 9:
            QTest::keyClick(keys, Qt::Key_F9);
            break;
        case 10:
            if (part<QPushButton>(*w, "ResetBitBtn")->isVisible())
                part<QPushButton>(*w, "ResetBitBtn")->click();
            break;
        case 11:
            if (pick(3) == 0 && w->race().run().controls.clear) {
                answerConfirmation(pick(2) == 0);
                QTest::keyClick(keys, Qt::Key_F10);
            }
            break;
        case 12:
            part<QLineEdit>(*w, "Edit1")->setText(pick(2) ? "Bergrennen" : "Seifenkisten 2026");
            break;
        case 13:
            QTest::keyClick(keys, pick(2) ? Qt::Key_F11 : Qt::Key_F12);
            break;
        case 14:
            if (pick(3) == 0) {
                if (w->race().run().controls.clear)
                    answerConfirmation(pick(2) == 0); // "Protokoll wird gelöscht!" first
                answerFileDialog(openedFile);
                QTest::keyClick(keys, Qt::Key_O, Qt::ControlModifier);
                QTRY_VERIFY(!QApplication::activeModalWidget());
                QCOMPARE(w->race().cell(1, 2), QString("Uta")); // read, whatever was answered
            }
            break;
        case 15:
            undoOrRedo();
            break;
        }
    }

private slots:
    void initTestCase() {
        // "Berechnen" over texts it cannot read says so; the operator closes the box.
        errorBoxes.setInterval(1);
        // A modal box runs its own event loop, in which this timer still fires. The cast yields
        // null for other dialogs and when none is open.
        connect(&errorBoxes, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        errorBoxes.start();
        openedFile = files.filePath("Rennen.txt");
        writeBytes(openedFile, protocolTextBytes({protocolHeader(),
                                                  {"3", "Otto", "B", "TV", "", "00.50,00"},
                                                  {"11", "Uta", "A", "SC", "", "", "00.51,02"}}));
    }

    // A thousand sequences, in rows of fifty: each row well inside the time a
    // test function is given.
    void restoredProtocolIsTheLiveOne_data() {
        QTest::addColumn<int>("first");
        const int sequences = qEnvironmentVariableIntValue("TALFIX_REPLAY_SEQUENCES");
        // The count is rounded up to whole rows: 120 gives rows from 0, 50 and 100, thus 150
        // sequences. Unset or not a number reads as 0 and means 1000.
        for (int first = 0; first < (sequences > 0 ? sequences : 1000); first += 50)
            QTest::newRow(qPrintable(QString("from %1").arg(first))) << first;
    }
    void restoredProtocolIsTheLiveOne() {
        QFETCH(int, first);
        for (int seed = first; seed < first + 50; ++seed) {
            // Seeding here rather than once per row lets the number in a failure message reproduce
            // that sequence alone.
            random.seed(seed);
            resetSettings();
            startWindow();
            takeOverStarters();
            part<QToolButton>(*w, "LS1_2")->click();
            part<QToolButton>(*w, "LS2_2")->click();
            for (int i = 0, n = 10 + pick(30); i < n; ++i)
                operatorCommand();
            // Must be read before the window is destroyed.
            const QByteArray before = shown();
            w.reset(); // killed: no normal end

            answerConfirmation(true); // "Protokoll wiederherstellen?"
            startWindow();
            // The comparison has to wait until the question is closed.
            QTRY_VERIFY(!QApplication::activeModalWidget());
            const QByteArray after = shown();
            QVERIFY2(after == before,
                     qPrintable(QString("sequence %1:\n%2\n---\n%3")
                                    .arg(seed)
                                    .arg(QString::fromLatin1(before), QString::fromLatin1(after))));
            w.reset();
        }
    }
};

TALFIX_TEST_MAIN(TestReplay)
#include "test_replay.moc"
