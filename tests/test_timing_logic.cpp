/*
 * Pins the results of the app's pure functions for time display, light-barrier rules, edge
 * counting, layout and keyboard commands, with no serial port or window involved. Qt Test pairs
 * each slot ending in _data with the slot of the same name: the first fills a table, and the
 * second runs once per row and fetches the columns by name. Column names and types must therefore
 * agree between the two. No state lives in the class, so rows and tests do not depend on each
 * other.
 */
#include "TestSupport.h"
#include "app/Layout.h"
#include "timing/BarrierRules.h"
#include "timing/KeyTable.h"
#include "timing/LineEdges.h"
#include "timing/TimeText.h"

// The test table keeps its cells as QVariant, so the enum has to be a known metatype before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(KeyCommand)

class TestTimingLogic : public QObject {
    Q_OBJECT
private slots:
    // The text is minutes, seconds and hundredths. Anything finer is cut off, not rounded: 12345
    // ms is 12 s and 345 ms, shown as 34 hundredths.
    void timeText_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00.00,00";
        QTest::newRow("hundredths cut") << qint64(12345) << "00.12,34";
        QTest::newRow("leading zeros") << qint64(7050) << "00.07,05";
        // Rounding would carry 999 ms into the next second and so into the next hour; cutting
        // keeps 99.
        QTest::newRow("last of the hour") << qint64(3599999) << "59.59,99";
        QTest::newRow("hour wraps") << qint64(3600000) << "00.00,00";
        // 3723450 ms is 1 h 2 min 3.45 s; the hour is left out of the text.
        QTest::newRow("hours dropped") << qint64(3723450) << "02.03,45";
        QTest::newRow("nine ms") << qint64(9) << "00.00,00";
    }
    void timeText() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        // The leading :: is needed because the slot has the same name and would hide the free
        // function inside the class.
        QCOMPARE(::timeText(ms), text);
    }

    // The barrier rules over stamped changes: each call carries the stamp of
    // the change that made it. Words: 0 none, 16 CTS, 32 DSR, 48 both.
    void barrierRulesOverStampedChanges_data() {
        QTest::addColumn<int>("startMode");
        QTest::addColumn<int>("finishMode");
        QTest::addColumn<QList<int>>("words"); // one change every 10 ms from 1000
        // Expected calls in order, S for start or F for finish, each followed by its stamp; an
        // empty text means that nothing fires.
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("severalCars"); // a start only where DSR changes
        QTest::newRow("Ein: start, finish")
            << 0 << 0 << QList<int>{0, 32, 0, 16, 0} << "S1010 F1030" << false;
        // A finish pulse ending inside the next car's start pulse.
        QTest::newRow("Ein: overlapping pulses, one car")
            << 0 << 0 << QList<int>{16, 48, 32, 0} << "F1000 S1010 S1020" << false;
        // Same words as the row before, but DSR is already on at 1010, so the word 32 at 1020 is
        // only CTS going off and makes no second start.
        QTest::newRow("Ein: overlapping pulses, several cars")
            << 0 << 0 << QList<int>{16, 48, 32, 0} << "F1000 S1010" << true;
        QTest::newRow("Ein: start first, several cars")
            << 0 << 0 << QList<int>{32, 48, 16, 0} << "S1000 F1010" << true;
        QTest::newRow("Aus: overlapping pulses, several cars")
            << 1 << 1 << QList<int>{48, 32, 0, 32} << "F1010 S1020" << true;
        // The word 16 at 1020 makes no call because the finish was used up at 1000. The 0 at 1030
        // arms it again, so 1040 fires.
        QTest::newRow("Ein: finish once until CTS rests")
            << 0 << 0 << QList<int>{16, 48, 16, 0, 16} << "F1000 S1010 F1040" << false;
        QTest::newRow("Ein: DSR on while CTS on")
            << 0 << 0 << QList<int>{16, 48} << "F1000 S1010" << false;
        QTest::newRow("Aus: start when DSR goes off, finish when CTS goes off")
            << 1 << 1 << QList<int>{48, 16, 48, 32} << "S1010 F1030" << false;
        // Both calls come from the one change to 0, so they share its stamp, with the start listed
        // first.
        QTest::newRow("Aus: DSR alone then nothing")
            << 1 << 1 << QList<int>{32, 0} << "S1010 F1010" << false;
        // 96 is the ring indicator plus DSR: the DSR bit being set is not enough for a start when
        // another line is on as well.
        QTest::newRow("ring or carrier match nothing")
            << 0 << 0 << QList<int>{64, 128, 96} << "" << false;
        QTest::newRow("unwatched") << 2 << 7 << QList<int>{32, 0, 16, 0} << "" << false;
    }
    void barrierRulesOverStampedChanges() {
        QFETCH(int, startMode);
        QFETCH(int, finishMode);
        QFETCH(QList<int>, words);
        QFETCH(QString, calls);
        QFETCH(bool, severalCars);
        QList<StampedStatus> changes;
        // The stamp follows from the position: the fourth word, index 3, gets 1030.
        for (int i = 0; i < words.size(); ++i)
            changes.append({quint32(words[i]), 1000 + 10 * i});
        // A fresh state has the finish armed, which is why a first word of 16 can fire at 1000.
        BarrierState state;
        state.startOnChangeOnly = severalCars;
        QStringList got;
        for (const StampedCall& c : barrierCalls(changes, state, startMode, finishMode))
            got << QString("%1%2").arg(c.call == BarrierCall::Start ? 'S' : 'F').arg(c.stampMs);
        // Comparing one joined text checks kind, order, stamp and number of calls together.
        QCOMPARE(got.join(' '), calls);
    }

    // The words one look passes through, from the driver's edge counts.
    // Words: 0 none, 16 CTS, 32 DSR, 48 both; 64 the ring indicator.
    void wordsFromCounts_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("dsrEdges");
        QTest::addColumn<int>("ctsEdges");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<int>("dsrTaken"); // counts consumed afterwards
        QTest::newRow("nothing") << 0 << 0 << 0 << 0 << QList<int>{} << 0;
        QTest::newRow("one edge") << 0 << 32 << 1 << 0 << QList<int>{32} << 1;
        // The status is the same at both looks, so only the two counted CTS edges reveal the
        // pulse.
        QTest::newRow("a pulse between two looks") << 0 << 0 << 0 << 2 << QList<int>{16, 0} << 0;
        QTest::newRow("finish pulse and a start, finish first")
            << 0 << 32 << 1 << 2 << QList<int>{16, 0, 32} << 1;
        // The status already shows DSR on while its count stands still. The edge is taken from the
        // status and booked as consumed in advance.
        QTest::newRow("status ahead of its count") << 0 << 32 << 0 << 0 << QList<int>{32} << 1;
        // Ten edges are five pulses, yet only two are reported. All ten count as consumed, so none
        // is left over for the next look.
        QTest::newRow("a bouncing line: its first pulse and the end state")
            << 0 << 0 << 10 << 0 << QList<int>{32, 0, 32, 0} << 10;
        // The counted DSR edge gives 32 first; the ring bit has no count here and appears only
        // with the final status, 96.
        QTest::newRow("ring indicator, not counted")
            << 0 << 96 << 1 << 0 << QList<int>{32, 96} << 1;
    }
    void wordsFromCounts() {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, dsrEdges);
        QFETCH(int, ctsEdges);
        QFETCH(QList<int>, words);
        QFETCH(int, dsrTaken);
        // Counts are running totals, so only the distance from the consumed values matters.
        // Different bases for the two lines would expose a mix-up between them.
        ModemLines::Counts consumed{1000, 4000};
        const ModemLines::Counts counts{1000 + quint32(dsrEdges), 4000 + quint32(ctsEdges)};
        QList<int> got;
        for (quint32 w : wordsBetween(quint32(before), quint32(after), counts, consumed))
            got << int(w);
        QCOMPARE(got, words);
        QCOMPARE(consumed.dsr, 1000 + quint32(dsrTaken));
    }

    // An edge taken from the status before its count came is not taken again
    // when the count follows: no phantom pulse.
    void countFollowingTheStatusIsNotTakenTwice() {
        ModemLines::Counts consumed{7, 7};
        // The same consumed value runs through all the calls, so their order matters. Here the DSR
        // total is still 7, and taking the edge from the status moves consumed to 8.
        QCOMPARE(wordsBetween(0, 32, {7, 7}, consumed), QList<quint32>{32});
        QCOMPARE(wordsBetween(32, 32, {8, 7}, consumed), QList<quint32>{});
        // One new edge, from 8 to 9, matches the line going off and gives a single word.
        QCOMPARE(wordsBetween(32, 0, {9, 7}, consumed), QList<quint32>{0});
        QCOMPARE(consumed.dsr, 9u);
    }

    void columnWidths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("design") << 792 << QList<int>{34, 142, 104, 142, 70, 70, 70, 70, 70};
        QTest::newRow("wider") << 1280 << QList<int>{56, 230, 170, 230, 114, 114, 114, 114, 114};
        // Ten more than the design width changes no column. The widths still add up to 772, and
        // the rest stays unassigned.
        QTest::newRow("remainder dropped")
            << 802 << QList<int>{34, 142, 104, 142, 70, 70, 70, 70, 70};
    }
    void columnWidths() {
        QFETCH(int, width);
        QFETCH(QList<int>, widths);
        // The 9 is the number of columns and must match the length of the expected lists.
        const std::vector<int> got = ::columnWidths(width, 9);
        QCOMPARE(QList<int>(got.begin(), got.end()), widths);
    }

    // The status bar's states side by side: the short ones stay whole.
    void shareWidth_data() {
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("all fit") << QList<int>{100, 200, 50} << 400 << QList<int>{100, 200, 50};
        QTest::newRow("just fit") << QList<int>{100, 200} << 300 << QList<int>{100, 200};
        // The wishes add up to 780, 80 more than the room, and the widest alone gives that up: 450
        // becomes 370.
        QTest::newRow("the widest cut")
            << QList<int>{100, 450, 230} << 700 << QList<int>{100, 370, 230};
        // 100 stays whole, and the remaining 400 is split evenly between the two wider ones.
        QTest::newRow("two cut alike")
            << QList<int>{300, 500, 100} << 500 << QList<int>{200, 200, 100};
        // Negative room gives widths of zero, never negative ones.
        QTest::newRow("no room") << QList<int>{100, 200} << -10 << QList<int>{0, 0};
        QTest::newRow("nothing to share") << QList<int>{} << 100 << QList<int>{};
    }
    void shareWidth() {
        QFETCH(QList<int>, wanted);
        QFETCH(int, room);
        QFETCH(QList<int>, widths);
        const std::vector<int> got = ::shareWidth({wanted.begin(), wanted.end()}, room);
        QCOMPARE(QList<int>(got.begin(), got.end()), widths);
    }

    // Function keys give their command whatever modifiers these rows add, while letters need Ctrl
    // without Shift or Alt.
    void keyTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<KeyCommand>("command");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                  alt = Qt::AltModifier;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << KeyCommand::Close;
        QTest::newRow("F5") << int(Qt::Key_F5) << none << KeyCommand::Start;
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << shift << KeyCommand::Start;
        QTest::newRow("Ctrl+Alt+F7") << int(Qt::Key_F7) << (ctrl | alt) << KeyCommand::Finish;
        QTest::newRow("F9") << int(Qt::Key_F9) << none << KeyCommand::Stop;
        QTest::newRow("F10") << int(Qt::Key_F10) << none << KeyCommand::ClearProtocol;
        QTest::newRow("F11") << int(Qt::Key_F11) << none << KeyCommand::ToggleStartLock;
        QTest::newRow("F12") << int(Qt::Key_F12) << alt << KeyCommand::ToggleFinishLock;
        QTest::newRow("F1") << int(Qt::Key_F1) << none << KeyCommand::Help;
        QTest::newRow("F2") << int(Qt::Key_F2) << none << KeyCommand::Settings;
        QTest::newRow("F3") << int(Qt::Key_F3) << none << KeyCommand::Info;
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << KeyCommand::Print;
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << ctrl << KeyCommand::Word;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << KeyCommand::Excel;
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << ctrl << KeyCommand::Web;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << KeyCommand::Open;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << KeyCommand::Save;
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << KeyCommand::ResultList;
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << KeyCommand::Certificates;
        QTest::newRow("F8") << int(Qt::Key_F8) << none << KeyCommand::Scoreboard;
        // Qt reports the keypad as a modifier of its own; it must not spoil the match for Ctrl.
        QTest::newRow("keypad Ctrl+S")
            << int(Qt::Key_S) << (ctrl | int(Qt::KeypadModifier)) << KeyCommand::Save;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << KeyCommand::None;
        QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << (ctrl | alt) << KeyCommand::None;
        QTest::newRow("plain S") << int(Qt::Key_S) << none << KeyCommand::None;
        QTest::newRow("F4") << int(Qt::Key_F4) << none << KeyCommand::None;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << KeyCommand::None;
    }
    void keyTable() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(KeyCommand, command);
        // Modifiers travel through the table as a plain int and become Qt flags again only here.
        QCOMPARE(keyCommand(key, Qt::KeyboardModifiers(mods)), command);
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after it, or its meta-object
// code would be missing at link time.
TALFIX_TEST_MAIN(TestTimingLogic)
#include "test_timing_logic.moc"
