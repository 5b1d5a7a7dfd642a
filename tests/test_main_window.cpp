#include "WindowHelpers.h"
#include "app/JournalChooser.h"
#include "app/MainWindow.h"
#include "app/NoteBar.h"
#include "help/InfoDialog.h"
#include "platform/ConfirmDialog.h"
#include "platform/StringGrid.h"
#include "protocol/StartNumberDialog.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsStore.h"
#include "starters/StarterListWindow.h"
#include "timing/ClockDisplay.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>

class TestMainWindow : public QObject {
    Q_OBJECT

    ManualClock clock;
    // Declared after the clock so that it is destroyed first: the window still reads the clock it
    // was built with. That clock is not reset between tests, so expectations may rest on elapsed
    // time but not on its absolute value.
    std::unique_ptr<MainWindow> w;

    // The controls of the state table, in its order; for ResetBitBtn "+" is shown.
    QString statusMessage() const { return part<QStatusBar>(*w, "StatusBar1")->currentMessage(); }

    // Gives eleven signs, one per control, to compare with the table in
    // controlStatesFollowTheEvents_data(); the order here and there must stay the same.
    // ResetBitBtn is judged by isHidden(), which tells whether the button itself was hidden,
    // because it gives way to START instead of being greyed out.
    QString states() const {
        QString s;
        for (QWidget* c : {static_cast<QWidget*>(part<QPushButton>(*w, "StartBitBtn")),
                           static_cast<QWidget*>(part<QPushButton>(*w, "ZielBitBtn")),
                           static_cast<QWidget*>(part<QPushButton>(*w, "StoppBitBtn")),
                           static_cast<QWidget*>(part<QPushButton>(*w, "ResetBitBtn")),
                           static_cast<QWidget*>(part<QToolButton>(*w, "ZeroBitBtn")),
                           static_cast<QWidget*>(part<QToolButton>(*w, "OptionSB")),
                           static_cast<QWidget*>(part<QToolButton>(*w, "SaveSB")),
                           static_cast<QWidget*>(part<QToolButton>(*w, "MSWordSB")),
                           static_cast<QWidget*>(part<QToolButton>(*w, "MSExcelSB")),
                           static_cast<QWidget*>(part<QToolButton>(*w, "WebSB")),
                           static_cast<QWidget*>(part<QPushButton>(*w, "BitBtn2"))})
            s += (c == part<QPushButton>(*w, "ResetBitBtn") ? !c->isHidden() : c->isEnabled())
                     ? '+'
                     : '-';
        return s;
    }

    // The leading :: is needed: without it the name would resolve to this member, which takes no
    // argument.
    void openStarterList() { ::openStarterList(*w); }
    void ready() { makeReady(*w); }

    // Makes one row per number with just its first cell filled, and hands the same numbers over as
    // the list of ComboBox2. Duplicates are kept, so list index i belongs to race row i + 1, below
    // the header.
    void setParticipants(const QStringList& numbers) {
        QList<QStringList> rows;
        for (const QString& n : numbers)
            rows << QStringList{n};
        setProtocol(*w, rows, numbers);
    }

    // A key as the window system delivers it: to the window, then the focused control.
    template <class K> void key(K k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // K may be a Qt::Key or a plain char, as in key('x'). The window must have been shown
        // before, since it has no window handle until then.
        QTest::keyClick(w->windowHandle(), k, mods);
    }

    // Esc, and the quit question answered with Enter: its text, and whether
    // Enter meant "Nein".
    std::pair<QString, bool> quitAnsweredWithEnter() {
        QString asked;
        bool noByDefault = false;
        onModal(
            [&](QWidget* d) {
                asked = part<QLabel>(*d, "Label1")->text();
                noByDefault = part<QPushButton>(*d, "Button2")->isDefault() &&
                              !part<QPushButton>(*d, "Button1")->isDefault();
                QTest::keyClick(d, Qt::Key_Return);
            },
            &ConfirmDialog::staticMetaObject);
        key(Qt::Key_Escape);
        return {asked, noByDefault};
    }

    // Moves the time first and refreshes second, so the display shows the new time. Use
    // clock.advance() alone where a test needs time to pass without a refresh.
    void tick(qint64 ms) {
        clock.advance(ms);
        w->tick();
    }

    // Turns the event names of the state table into actions. A name without a branch here does
    // nothing, so a new name in the table needs its branch too.
    void event(const QString& name) {
        if (name == "list")
            openStarterList();
        else if (name == "start")
            w->desk().start(RunSource::Button);
        else if (name == "finish")
            w->desk().finish(RunSource::Button);
        else if (name == "stop")
            key(Qt::Key_F9);
        else if (name == "false start") {
            // The false start button ignores a press that comes less than one double-click
            // interval after the start; without this step the click would have no effect.
            clock.advance(QApplication::doubleClickInterval()); // a deliberate press
            part<QPushButton>(*w, "ResetBitBtn")->click();
        } else if (name == "clear") {
            // The answer must be arranged before the click, because the question is asked and
            // answered while the click is still being handled.
            answerConfirmation(true);
            part<QToolButton>(*w, "ZeroBitBtn")->click();
        }
    }

private slots:
    // Settings and journals go before the window is built, so nothing stored by the previous test
    // reaches it. The wait matters because key() sends its keys to the native window.
    void init() {
        resetSettings();
        forgetJournals();
        w = std::make_unique<MainWindow>(clock);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
    }
    // Runs after a failed test too, which may have left a run going; the refresh timer is
    // therefore stopped before the window is destroyed.
    void cleanup() {
        part<QTimer>(*w, "Timer1")->stop();
        w.reset();
    }

    // Every text of the windows in the program's own font, the clocks'
    // digits and the board's aligned list apart: the same letters and widths
    // on every system.
    void windowsUseTheInterfaceFont() {
        QStringList outside = partsOutsideInterfaceFont(
            *w, {"Label1", "Label2", "ScoreClock", "ScoreTop"}); // the dialogs' Label1 below
        for (const char* made : {"Form2", "Form3"})              // made with the window
            outside << partsOutsideInterfaceFont(*part<QDialog>(*w, made));
        QStringList opened;
        const auto look = [&](const QMetaObject* kind, std::function<void(QDialog*)> close) {
            onModal(
                [&opened, &outside, close](QWidget* d) {
                    opened << d->objectName();
                    for (const QString& p : partsOutsideInterfaceFont(*d))
                        outside << d->objectName() + "/" + p;
                    close(qobject_cast<QDialog*>(d));
                },
                kind);
        };
        const auto reject = [](QDialog* d) { d->reject(); };
        look(&SettingsDialog::staticMetaObject, reject);
        key(Qt::Key_F2);
        look(&InfoDialog::staticMetaObject, reject);
        key(Qt::Key_F3);
        look(&StarterListWindow::staticMetaObject, [](QDialog* d) {
            answerConfirmation(true); // "Daten gespeichert?"
            d->reject();
        });
        part<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(opened, QStringList({"Form4", "Form6", "Form5"}));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(", ")));
    }

    void startsUpAsDesigned() {
        QCOMPARE(w->windowTitle(), QString("Talfix v.1.0"));
        QCOMPARE(w->size(), QSize(792, 566));
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.00,00"));
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->text(), QString("00.00,00"));
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->font().family(), QString("LCD2"));
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->palette().color(QPalette::WindowText),
                 QColor(255, 255, 0));
        QCOMPARE(part<QFrame>(*w, "Panel3")->palette().color(QPalette::Window), QColor(0, 0, 0));
        QCOMPARE(part<QLineEdit>(*w, "Edit1")->text(), QString("Titul:"));
        const Race& t = w->race();
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.texts()[0], QStringList({"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf",
                                            "Lauf1", "Lauf2", "Ges.-Zeit", "Platz"}));
        QCOMPARE(part<QAction>(*w, "N11")->text(), QString("Satz löschen"));
        QCOMPARE(part<QToolButton>(*w, "OpenSB")->toolTip(), QString("Öffnen [Strg+o]"));
        QVERIFY(!part<QTimer>(*w, "Timer1")->isActive()); // no run: no clock to refresh
        QVERIFY(w->race().run().startLocked);
        QVERIFY(w->race().run().finishLocked);
        QVERIFY(part<QRadioButton>(*w, "RadioButton1")->isChecked());
        QVERIFY(part<QStatusBar>(*w, "StatusBar1")->currentMessage().contains("http"));
#ifndef Q_OS_WIN
        // Publishing and the live results are off: their libraries wait until switched on.
        QVERIFY(!libraryLoaded("libcurl"));
        QVERIFY(!libraryLoaded("libmicrohttpd"));
#endif
    }

    void controlStatesFollowTheEvents_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("expected");
        // start, finish, stop, false start, clear, settings, save, Word, Excel, web page,
        // compute
        QTest::newRow("start-up") << QStringList{} << "-----+-----";
        // Read by position: the first sign is START, now enabled by the list, and the sixth is the
        // settings button, which was already enabled at start-up.
        QTest::newRow("starter list") << QStringList{"list"} << "+----+-----";
        QTest::newRow("start") << QStringList{"list", "start"} << "-+++-------";
        QTest::newRow("finish") << QStringList{"list", "start", "finish"} << "+---+++++++";
        QTest::newRow("stop") << QStringList{"list", "start", "stop"} << "+---+++++++";
        // Unlike a finish or a stop, a false start leaves settings, save, Word, Excel and web page
        // disabled; clear and compute are enabled.
        QTest::newRow("false start")
            << QStringList{"list", "start", "false start"} << "+---+-----+";
        QTest::newRow("cleared") << QStringList{"list", "start", "finish", "clear"}
                                 << "-----+-----";
        // Opening the list again while times are booked must not take away the clear button or the
        // exports: the states stay those after the finish.
        QTest::newRow("list with times to clear")
            << QStringList{"list", "start", "finish", "list"} << "+---+++++++";
        QTest::newRow("list after clearing")
            << QStringList{"list", "start", "finish", "clear", "list"} << "+----+-----";
        // Opening the list during a run must change nothing: the signs are the same as after
        // "start".
        QTest::newRow("list during a run") << QStringList{"list", "start", "list"} << "-+++-------";
    }
    void controlStatesFollowTheEvents() {
        QFETCH(QStringList, events);
        QFETCH(QString, expected);
        // LS1_2 and LS2_2 are the buttons shown while a barrier is locked; clicking them unlocks
        // start and finish, without which the "start" and "finish" events would be refused.
        part<QToolButton>(*w, "LS1_2")->click();
        part<QToolButton>(*w, "LS2_2")->click();
        for (const QString& e : events)
            event(e);
        QCOMPARE(states(), expected);
    }

    // Tries each way in, the desk call, the mouse and the key, against a locked barrier. A refused
    // start or finish must leave the run state and the rows as they were and name the key that
    // unlocks the barrier.
    void locksBlockStartAndFinishFromEverySource() {
        openStarterList();
        w->desk().start(RunSource::Button);
        QTest::mousePress(part<QPushButton>(*w, "StartBitBtn"), Qt::LeftButton);
        key(Qt::Key_F5);
        QVERIFY(part<QPushButton>(*w, "StartBitBtn")->isEnabled());
        QVERIFY(!part<QPushButton>(*w, "ZielBitBtn")->isEnabled()); // no run was started
        QCOMPARE(statusMessage(), QString("Startschranke gesperrt – F11 gibt sie frei"));

        part<QToolButton>(*w, "LS1_2")->click();
        // A press without a release is enough, because the start is taken when the button goes
        // down.
        QTest::mousePress(part<QPushButton>(*w, "StartBitBtn"), Qt::LeftButton);
        QVERIFY(part<QPushButton>(*w, "ZielBitBtn")->isEnabled());
        tick(1);
        tick(2000);
        QTest::mousePress(part<QPushButton>(*w, "ZielBitBtn"), Qt::LeftButton);
        key(Qt::Key_F7);
        w->desk().finish(RunSource::Button);
        QVERIFY(part<QPushButton>(*w, "ZielBitBtn")
                    ->isEnabled()); // still running: the finish barrier is locked
        QCOMPARE(w->race().rowCount(), 2);
        QCOMPARE(statusMessage(), QString("Zielschranke gesperrt – F12 gibt sie frei"));

        key(Qt::Key_F12);
        key(Qt::Key_F7);
        QVERIFY(!part<QPushButton>(*w, "ZielBitBtn")->isEnabled());
        // cell() takes the column first, then the row. No number was chosen, so the time went to a
        // new row 2 below the blank row 1. The 2001 ms since the start are cut to hundredths:
        // 00.02,00.
        QCOMPARE(w->race().cell(4, 2), QString("00.02,00"));
    }

    // F11 and F12 toggle their barriers, and holding Ctrl makes no difference to F11. Each barrier
    // has two buttons in turn: the one ending in _2 is shown while it is locked, the one ending in
    // _1 while it is unlocked.
    void lockKeysToggle() {
        key(Qt::Key_F11);
        QVERIFY(!w->race().run().startLocked);
        key(Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(w->race().run().startLocked);
        QVERIFY(part<QToolButton>(*w, "LS1_2")->isVisibleTo(w.get()));
        key(Qt::Key_F12);
        QVERIFY(!w->race().run().finishLocked);
        QVERIFY(part<QToolButton>(*w, "LS2_1")->isVisibleTo(w.get()));
        QVERIFY(!part<QToolButton>(*w, "LS2_2")->isVisibleTo(w.get()));
    }

    // The start is stamped when its button is pressed, the finish when its key
    // is handled; the display only follows, and nothing is booked from it.
    void buttonAndKeyAreStampedWhenHandled() {
        ready();
        setParticipants({"12"});
        QTest::mousePress(part<QPushButton>(*w, "StartBitBtn"), Qt::LeftButton);
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->text(), QString("00.00,00"));
        clock.advance(500); // no tick yet: the time runs all the same
        tick(0);
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.00,50"));
        tick(45120);
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.45,62"));
        part<QComboBox>(*w, "ComboBox2")->setCurrentIndex(0);
        clock.advance(309); // no tick since: the display lags, the booking does not
        key(Qt::Key_F7);
        QCOMPARE(w->race().cell(4, 1), QString("00.45,92"));
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->text(), QString("00.45,92"));
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.00,00"));
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->currentIndex(), -1);
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->currentText(), QString());
        tick(1000);
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(),
                 QString("00.00,00")); // idle between runs
    }

    // The run is read at the finish, not at the start: run 3 is chosen while the car is already
    // under way. Runs 1 to 3 fill columns 4 to 6, so the time belongs in column 6.
    void finishBooksToTheRunChosenLastInEveryMatchingRow() {
        ready();
        setParticipants({"5", "8", "5"});
        w->desk().start(RunSource::Button);
        tick(1);
        part<QRadioButton>(*w, "RadioButton3")->setChecked(true);
        tick(61230);
        part<QComboBox>(*w, "ComboBox2")->setCurrentIndex(2);
        w->desk().finish(RunSource::Button);
        const Race& t = w->race();
        QCOMPARE(int(w->race().run().run), 3);
        // Both rows numbered 5 take the time of 61231 ms, cut to 01.01,23, and as a match was
        // found no unassigned row is added.
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(t.cell(6, 1), QString("01.01,23"));
        QCOMPARE(t.cell(6, 2), QString());
        QCOMPARE(t.cell(6, 3), QString("01.01,23"));
    }

    // With no number chosen the time is kept in a row of its own with an empty number cell, which
    // makes three rows: header, participant and the unassigned time.
    void finishWithoutNumberIsNeverLost() {
        ready();
        setParticipants({"1"});
        w->desk().start(RunSource::Button);
        tick(1);
        tick(50000);
        w->desk().finish(RunSource::Button);
        const Race& t = w->race();
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(t.cell(0, 2), QString());
        QCOMPARE(t.cell(4, 2), QString("00.50,00"));
    }

    void startEmptiesTotalAndPlaceOnly() {
        ready();
        setParticipants({"1"});
        setProtocol(*w,
                    {{"1", "Anna", "A", "SC", "00.50,00", "00.45,12", "00.46,88", "01.32,00", "1"}},
                    {"1"});
        // Columns 7 and 8, total and place, are emptied as soon as a run starts; the three run
        // times before them must survive.
        w->desk().start(RunSource::Button);
        QCOMPARE(w->race().texts()[1],
                 QStringList({"1", "Anna", "A", "SC", "00.50,00", "00.45,12", "00.46,88", "", ""}));
    }

    void falseStartBooksNothing() {
        ready();
        setParticipants({"1"});
        part<QComboBox>(*w, "ComboBox2")->setCurrentIndex(0);
        w->desk().start(RunSource::Button);
        tick(1);
        tick(3000);
        part<QPushButton>(*w, "ResetBitBtn")->click();
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.00,00"));
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->text(), QString("00.00,00"));
        QCOMPARE(w->race().rowCount(), 2);
        QCOMPARE(w->race().cell(4, 1), QString());
    }

    // FEHLSTART shows where START was: the second click of a double-click on
    // START lands on it and must not stop the car just started.
    void doubleClickOnStartTimesTheCar() {
        ready();
        setParticipants({"1"});
        QPushButton* start = part<QPushButton>(*w, "StartBitBtn");
        // The point is worked out in window coordinates before the click, because START is gone
        // from that place afterwards and childAt() must find what replaced it.
        const QPoint at = start->mapTo(w.get(), start->rect().center());
        QTest::mouseClick(start, Qt::LeftButton);
        QWidget* second = w->childAt(at);
        QCOMPARE(second, part<QPushButton>(*w, "ResetBitBtn"));
        // Checks both sides of the limit: one millisecond short of the interval the press is
        // ignored, and exactly at the interval it counts.
        clock.advance(QApplication::doubleClickInterval() - 1);
        QTest::mouseDClick(second, Qt::LeftButton);
        QVERIFY(w->race().run().carOnCourse());
        clock.advance(1); // a press meant as one
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(!w->race().run().carOnCourse());
    }

    // A second finish for a car and run never overwrites the first time: the
    // new one gets a row of its own, and the status bar and journal say so.
    void bookedTimeIsNeverOverwritten() {
        ready();
        setParticipants({"12"});
        for (qint64 ms : {45120, 44980}) {
            w->desk().start(RunSource::Button);
            // Needed in each round, since the finish before it cleared the choice. Without a
            // number the second time would be a plain unassigned one and the test would prove
            // nothing.
            part<QComboBox>(*w, "ComboBox2")->setCurrentIndex(0);
            clock.advance(ms);
            w->desk().finish(RunSource::Button);
        }
        // The second time is the faster one and still does not replace the first. It lands in a
        // row without a number, and the operator has to decide.
        QCOMPARE(w->race().texts().mid(1),
                 QList<QStringList>({{"12", "", "", "", "00.45,12", "", "", "", ""},
                                     {"", "", "", "", "00.44,98", "", "", "", ""}}));
        QCOMPARE(statusMessage(), QString("Vorlauf von Startnummer 12 hatte schon 00.45,12: neue "
                                          "Zeit 00.44,98 als nicht zugeordnete Zeile gebucht"));
        // The journal entry carries the time that was kept, 00.45,12, not the new one.
        QVERIFY(journalText().contains("\tZeit nicht überschrieben\t12\tVorlauf\t00.45,12\n"));
    }

    // A time booked far down the list is scrolled into view and marked; the
    // operator's focus stays where it was.
    void bookedRowIsShownAndMarked() {
        ready();
        QStringList numbers;
        for (int i = 1; i <= 60; ++i)
            numbers << QString::number(i);
        setParticipants(numbers);
        w->desk().start(RunSource::Button);
        part<QComboBox>(*w, "ComboBox2")->setCurrentIndex(49);
        part<QComboBox>(*w, "ComboBox2")->setFocus();
        clock.advance(30000);
        w->desk().finish(RunSource::Button);
        StringGrid* grid = part<StringGrid>(*w, "StringGrid1");
        // The grid's model leaves out the header row, so number 50, at list index 49, is model row
        // 49 but race row 50. Column 4 is the first run.
        const QModelIndex booked = grid->model()->index(49, 4);
        QCOMPARE(booked.data().toString(), QString("00.30,00"));
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(booked)));
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{booked});
        QCOMPARE(w->focusWidget(), part<QComboBox>(*w, "ComboBox2"));
    }

    void clearingAsksFirst() {
        ready();
        setParticipants({"1", "2"});
        w->desk().start(RunSource::Button);
        tick(1);
        tick(1000);
        w->desk().finish(RunSource::Button);

        QString asked;
        answerConfirmation(false, &asked);
        key(Qt::Key_F10);
        QCOMPARE(asked, QString("Protokoll wird gelöscht!|OK|Abbrechen|info"));
        QCOMPARE(w->race().rowCount(),
                 4); // two participants, one unassigned time
        QVERIFY(part<QToolButton>(*w, "ZeroBitBtn")->isEnabled());

        answerConfirmation(true);
        key(Qt::Key_F10);
        const Race& t = w->race();
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.texts()[1], QStringList(9, QString()));
        QCOMPARE(t.cell(0, 0), QString("StNr."));
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->text(), QString("00.00,00"));
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->count(), 2); // the start numbers stay
    }

    // "Satz löschen" takes a time without start number away, and says why it
    // leaves any other row where it is.
    void deleteRowSaysWhyARowStays_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QString>("said");
        const QStringList numbered{"5", "Anna", "A", "SC", "00.45,12"};
        const QStringList unassigned{"", "", "", "", "00.44,98"};
        QTest::newRow("without number")
            << QList<QStringList>{numbered, unassigned} << 2 << 2 << QString();
        QTest::newRow("with number")
            << QList<QStringList>{numbered, unassigned} << 1 << 3
            << "„Satz löschen“ löscht nur Zeilen ohne Startnummer. Einen Teilnehmer entfernen Sie "
               "in der Starterliste: dort „Satz löschen“, dann „OK“.";
        QTest::newRow("the only row, with number") << QList<QStringList>{numbered} << 1 << 2
                                                   << "„Satz löschen“ löscht nur Zeilen ohne "
                                                      "Startnummer. Einen Teilnehmer entfernen "
                                                      "Sie in der Starterliste: dort „Satz "
                                                      "löschen“, dann „OK“.";
        QTest::newRow("the only row, without number")
            << QList<QStringList>{unassigned} << 1 << 2
            << "Die einzige Zeile des Protokolls bleibt stehen; eine Zeit darin löschen Sie mit "
               "Entf in ihrer Zelle.";
    }
    void deleteRowSaysWhyARowStays() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, row);
        QFETCH(int, rowsAfter);
        QFETCH(QString, said);
        setProtocol(*w, rows, {"5"});
        const QString before = statusMessage();
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(4, row);
        part<QAction>(*w, "N11")->trigger();
        QCOMPARE(w->race().rowCount(), rowsAfter);
        QCOMPARE(statusMessage(), said.isEmpty() ? before : said);
        if (rowsAfter == rows.size() + 1)
            QCOMPARE(w->race().texts().mid(1).first().mid(0, 5), rows.first());
    }

    // The running time repaints only from its first changed character on:
    // a new hundredth is a strip on the right; the same text is no paint at all.
    void clockRepaintsWhatChanged() {
        auto* display = part<ClockDisplay>(*w, "Label1");
        display->setText("00.12,34");
        QCoreApplication::processEvents();
        QList<QRect> painted;
        struct PaintWatch : QObject {
            QList<QRect>* rects;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    *rects << static_cast<QPaintEvent*>(e)->rect();
                return false;
            }
        } watch;
        watch.rects = &painted;
        display->installEventFilter(&watch);
        const auto paintedFor = [&](const QString& text) {
            painted.clear();
            display->setText(text);
            display->repaint(QRect()); // nothing more than what the text asked for
            QCoreApplication::processEvents();
            return painted.isEmpty() ? QRect() : painted.first();
        };
        QVERIFY(paintedFor("00.12,34").isNull());
        const QRect hundredth = paintedFor("00.12,35");
        QVERIFY2(hundredth.left() > display->width() * 2 / 3,
                 qPrintable(QString::number(hundredth.left())));
        QCOMPARE(hundredth.right(), display->width() - 1);
        const QRect minute = paintedFor("01.00,00");
        QVERIFY(minute.left() < display->width() / 3);
        QCOMPARE(display->text(), QString("01.00,00"));
    }

    // Every segment of every digit inside the display: no lit pixel on its top
    // or bottom edge, and a part repainted alone looks as when painted whole.
    void clockDigitsAreWhole_data() {
        QTest::addColumn<QString>("display");
        QTest::newRow("running") << "Label1";
        QTest::newRow("last time") << "Label2";
    }
    void clockDigitsAreWhole() {
        QFETCH(QString, display);
        auto* label = part<ClockDisplay>(*w, qPrintable(display));
        label->setText("88.88,88");
        const QImage whole = label->grab().toImage();
        const QRgb background = label->palette().color(QPalette::Window).rgb();
        const auto litInRow = [&](int y) {
            int lit = 0;
            for (int x = 0; x < whole.width(); ++x)
                lit += whole.pixel(x, y) != background;
            return lit;
        };
        QCOMPARE(litInRow(0), 0);
        QCOMPARE(litInRow(whole.height() - 1), 0);
        int litRows = 0;
        for (int y = 0; y < whole.height(); ++y)
            litRows += litInRow(y) > 0;
        QVERIFY2(litRows > whole.height() * 3 / 4, "the digits fill the display");
        // The lower half repainted alone, as after a window had covered it.
        QImage full(label->size(), QImage::Format_RGB32), part(label->size(), QImage::Format_RGB32);
        full.fill(Qt::white);
        part.fill(Qt::white);
        const QRect lower(0, label->height() / 2, label->width(), label->height() / 2);
        label->render(&full);
        label->render(&part, lower.topLeft(), QRegion(lower));
        QCOMPARE(part.copy(lower), full.copy(lower));
    }

    void layoutFollowsTheWindow() {
        auto widths = [this] {
            QList<int> l;
            for (int c = 0; c < 9; ++c)
                l << part<StringGrid>(*w, "StringGrid1")->colWidth(c);
            return l;
        };
        const QList<int> design{34, 142, 104, 142, 70, 70, 70, 70, 70};
        QCOMPARE(widths(), design);
        // Under the grid: the states' row and the note, 19 each.
        QCOMPARE(part<StringGrid>(*w, "StringGrid1")->geometry(), QRect(0, 311, 792, 217));

        part<StringGrid>(*w, "StringGrid1")->setColWidth(1, 300); // dragged by hand
        w->resize(1280, 800);
        QCOMPARE(widths(), QList<int>({56, 230, 170, 230, 114, 114, 114, 114, 114}));
        QCOMPARE(part<QFrame>(*w, "Panel1")->width(), 900);
        QCOMPARE(part<QFrame>(*w, "Panel2")->width(), 900);
        QCOMPARE(part<QFrame>(*w, "Panel3")->x(), 900);
        QCOMPARE(part<StringGrid>(*w, "StringGrid1")->geometry(), QRect(0, 311, 1280, 451));

        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        QCOMPARE(part<QFrame>(*w, "Panel3")->geometry().right(), w->width() - 1);
        w->showNormal();
        w->resize(792, 566);
        QCOMPARE(widths(), design);
        QCOMPARE(part<QFrame>(*w, "Panel3")->x(), 412);
    }

    // The states of a race day beside the timing: a port that cannot be
    // opened, the live results' address and publishing without a link. They
    // have a row of their own; the note under them is read whole, on as many
    // lines as it takes, and the grid gives the room for them.
    void statusNoteIsReadWhole() {
        w.reset();
        quint16 livePort = 0, nobody = 0;
        {
            QTcpServer live, refusing; // ports nobody uses
            QVERIFY(live.listen(QHostAddress::Any, 0) && refusing.listen(QHostAddress::LocalHost));
            livePort = live.serverPort();
            nobody = refusing.serverPort();
        }
        QSettings s = testSettings();
        s.setValue("COM", 2);
        s.setValue("ComName", "/dev/ttyNOPE7");
        s.setValue("LivePort", livePort);
        s.setValue("Veroeffentlichen", QString("https://127.0.0.1:%1/ergebnisse/").arg(nobody));
        s.sync();
        QString portError;
        answerErrorBox(&portError);
        w = std::make_unique<MainWindow>(clock);
        w->show();
        QTRY_VERIFY(!portError.isEmpty());
        auto* states = part<QWidget>(*w, "StateRow");
        auto* bar = part<QStatusBar>(*w, "StatusBar1");
        auto* grid = part<StringGrid>(*w, "StringGrid1");
        auto* publishing = part<QLabel>(*w, "publishStatus");
        QTRY_VERIFY_WITH_TIMEOUT(publishing->isVisible() &&
                                     publishing->text().startsWith("Online: keine Verbindung"),
                                 10000);
        QVERIFY(part<QLabel>(*w, "liveAddress")->isVisible());
        QCOMPARE(w->width(), 792);

        // Each state in its own place in the row, whole or with its whole text as tooltip.
        int right = 0;
        for (const char* name : {"barrierPort", "liveAddress", "publishStatus"}) {
            auto* state = part<QLabel>(*w, name);
            QVERIFY2(!state->text().isEmpty(), name);
            QVERIFY2(state->x() >= right && state->geometry().right() < states->width(), name);
            right = state->geometry().right() + 1;
            const bool whole = state->fontMetrics().horizontalAdvance(state->text()) <=
                               state->contentsRect().width();
            QVERIFY2(whole || state->toolTip() == state->text(), name);
        }
        QCOMPARE(part<QLabel>(*w, "liveAddress")->toolTip(), QString()); // the short ones whole

        // A note of one line: the whole width is its own, under the states.
        QCOMPARE(states->geometry().bottom() + 1, bar->y());
        QCOMPARE(bar->geometry().bottom(), w->height() - 1);
        QCOMPARE(grid->geometry().bottom() + 1, states->y());
        setProtocol(*w, {{"5", "Anna"}}, {"5"});
        grid->setCurrentCell(0, 1);
        part<QAction>(*w, "N11")->trigger(); // a row with a start number stays, and says why
        const QString why = bar->currentMessage();
        QVERIFY(why.contains("Starterliste"));
        QVERIFY(bar->fontMetrics().horizontalAdvance(why) <= bar->width() - 12);
        QCOMPARE(bar->height(), 19);
        const int gridHeight = grid->height();

        // A note longer than the window is wide: on further lines, nothing left out.
        const QString club = QString("Seifenkistenfreunde Oberhinterstadt am Wald e. V. – "
                                     "Abteilung Schwerkraftrennen für Jugend, Junioren und "
                                     "Senioren, gegründet 1923");
        w->desk().edit(1, 3, QString(), club);
        key(Qt::Key_Z, Qt::ControlModifier);
        const QString undone = bar->currentMessage();
        QCOMPARE(undone, "Rückgängig: Eingabe „" + club + "“ bei 5");
        const QStringList lines = noteLines(undone, bar->font(), bar->width() - 12);
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.join(QString()), undone);
        for (const QString& line : lines)
            QVERIFY2(bar->fontMetrics().horizontalAdvance(line.trimmed()) <= bar->width() - 12,
                     qPrintable(line));
        QVERIFY(bar->height() >= int(lines.size()) * bar->fontMetrics().lineSpacing());
        QCOMPARE(bar->geometry().bottom(), w->height() - 1);
        QCOMPARE(states->geometry().bottom() + 1, bar->y());
        QCOMPARE(grid->geometry().bottom() + 1, states->y());
        QCOMPARE(grid->height(), gridHeight - (bar->height() - 19));
        // Its last line is painted too.
        const QImage painted = bar->grab().toImage();
        int ink = 0;
        for (int y = painted.height() / 2; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                ink += qGray(painted.pixel(x, y)) < 128;
        QVERIFY(ink > 20);

        // The note gone, the grid has its room back.
        bar->clearMessage();
        QVERIFY(bar->currentMessage().contains("http"));
        QCOMPARE(bar->height(), 19);
        QCOMPARE(grid->height(), gridHeight);
    }

    // The controls without words of their own are named by what they do, as a
    // screen reader says them and test automation finds them; a lock button
    // by what pressing it does.
    void controlsAreNamedByWhatTheyDo_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const std::pair<const char*, const char*> names[] = {
            {"HelpSB", "Hilfe"},
            {"OptionSB", "Einstellungen"},
            {"InfoSB", "Info"},
            {"Edit1", "Titel"},
            {"BitBtn1", "Starterliste"},
            {"StarterBox", "Start-Nr."},
            {"LS1_1", "Startschranke sperren"},
            {"LS1_2", "Startschranke freigeben"},
            {"ComboBox2", "Ziel Start-Nr."},
            {"LS2_1", "Zielschranke sperren"},
            {"LS2_2", "Zielschranke freigeben"},
            {"BitBtn2", "Berechnen"},
            {"OpenSB", "Öffnen"},
            {"SaveSB", "Speichern"},
            {"MSWordSB", "In Word"},
            {"MSExcelSB", "In Excel"},
            {"WebSB", "Als Webseite speichern"},
            {"ZeroBitBtn", "Protokoll löschen"},
            {"StringGrid1", "Protokoll"},
        };
        for (const auto& [control, name] : names)
            QTest::newRow(control) << control << QString(name);
    }
    void controlsAreNamedByWhatTheyDo() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QCOMPARE(part<QWidget>(*w, qPrintable(control))->accessibleName(), name);
    }

    // Every window's controls have a text of their own or a name: the main
    // window's, and each dialog's as it shows.
    void everyControlIsNamed() {
        setProtocol(*w, {{"5", "Anna"}, {"", "", "", "", "00.45,12"}}, {"5"});
        QStringList unnamed = unnamedControls(*w);
        QStringList walked;
        const auto walk = [&](const QMetaObject* kind, std::function<void(QDialog*)> close) {
            onModal(
                [&unnamed, &walked, close](QWidget* d) {
                    walked << d->objectName();
                    unnamed << unnamedControls(*d);
                    close(qobject_cast<QDialog*>(d));
                },
                kind);
        };
        const auto reject = [](QDialog* d) { d->reject(); };
        walk(&SettingsDialog::staticMetaObject, reject);
        key(Qt::Key_F2);
        walk(&InfoDialog::staticMetaObject, reject);
        key(Qt::Key_F3);
        walk(&StarterListWindow::staticMetaObject, [](QDialog* d) {
            answerConfirmation(true); // "Daten gespeichert?"
            d->reject();
        });
        part<QPushButton>(*w, "BitBtn1")->click();
        walk(&StartNumberDialog::staticMetaObject, reject);
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(4, 2);
        part<QAction>(*w, "N21")->trigger(); // "Ersetzen"
        walk(&JournalChooser::staticMetaObject, reject);
        part<QAction>(*w, "JournalItem")->trigger();
        walk(&ConfirmDialog::staticMetaObject,
             [](QDialog* d) { part<QPushButton>(*d, "Button2")->click(); });
        key(Qt::Key_Escape); // "Beenden?" – "Nein"
        QCOMPARE(walked,
                 QStringList({"Form4", "Form6", "Form5", "Form2", "JournalChooser", "Form3"}));
        key(Qt::Key_F8);
        QWidget* board = w->findChild<QWidget*>("Scoreboard");
        QVERIFY(board && board->isVisible());
        unnamed << unnamedControls(*board);
        key(Qt::Key_F8);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

    void keysReachCommandsAndPassOn() {
        ready();
        w->activateWindow();
        // Typed characters go to the focused control, which needs the window to be active first.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        part<QLineEdit>(*w, "Edit1")->setFocus();
        part<QLineEdit>(*w, "Edit1")->clear();
        key(Qt::Key_F5, Qt::ShiftModifier);
        QVERIFY(part<QPushButton>(*w, "ZielBitBtn")->isEnabled()); // Shift+F5 started
        key('x');
        QVERIFY(part<QLineEdit>(*w, "Edit1")
                    ->text()
                    .endsWith("x")); // keys still reach the focused control
        key(Qt::Key_F5);             // Start disabled now: nothing
        QVERIFY(part<QPushButton>(*w, "ZielBitBtn")->isEnabled());
        key(Qt::Key_F9);
        QVERIFY(!part<QPushButton>(*w, "ZielBitBtn")->isEnabled());
        key(Qt::Key_F9); // Stop disabled: nothing, no error
        QVERIFY(part<QPushButton>(*w, "StartBitBtn")->isEnabled());
    }

    // After a finish nothing is chosen; opening the list and pressing Down
    // must highlight the first number, so that Return books the first car.
    void downInTheOpenListPicksTheFirstNumber_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing chosen") << -1 << 0;
        QTest::newRow("a number chosen: the next") << 0 << 1;
    }
    // The keys go to the view of the open list, which is a popup with a window of its own. Down
    // moves on from the current index: from -1 to 0, from 0 to 1.
    void downInTheOpenListPicksTheFirstNumber() {
        QFETCH(int, chosen);
        QFETCH(int, expected);
        ready();
        setParticipants({"5", "8", "3"});
        auto* box = part<QComboBox>(*w, "ComboBox2");
        box->setCurrentIndex(chosen);
        w->desk().start(RunSource::Button);
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentIndex(), expected);
        // The real waiting for the list has not moved the manual clock, so exactly 41230 ms are
        // booked. List index "expected" is race row 1 + expected.
        tick(41230);
        w->desk().finish(RunSource::Button);
        QCOMPARE(w->race().cell(4, 1 + expected), QString("00.41,23"));
    }

    void finishKeyWorksWithTheNumberListOpen() {
        ready();
        setParticipants({"4"});
        w->desk().start(RunSource::Button);
        part<QComboBox>(*w, "ComboBox2")->showPopup();
        // The popup receives the key instead of the main window, so this checks that F7 is passed
        // on from there to the finish command.
        QTest::keyClick(part<QComboBox>(*w, "ComboBox2")->view(), Qt::Key_F7);
        QVERIFY(!part<QPushButton>(*w, "ZielBitBtn")->isEnabled());
        part<QComboBox>(*w, "ComboBox2")->hidePopup();
    }

    // Esc closes the open number list and nothing more: no question to quit.
    void escapeClosesTheNumberListOnly() {
        ready();
        setParticipants({"4", "7"});
        w->desk().start(RunSource::Button);
        auto* box = part<QComboBox>(*w, "ComboBox2");
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        bool asked = false;
        // Should a question appear after all, it is noted and closed, so the test fails instead of
        // hanging in a modal dialog.
        onModal([&](QWidget* d) {
            asked = true;
            d->close();
        });
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        // Gives a question that opens a little late the time to show itself before its absence is
        // checked.
        QTest::qWait(50);
        QVERIFY(!asked);
        QVERIFY(w->isVisible());
        QVERIFY(w->race().run().carOnCourse());
    }

    // With a car on the course the question says so, and Enter answers "Nein".
    void quitQuestionAnsweredNoChangesNothing() {
        ready();
        w->desk().start(RunSource::Button);
        const auto [asked, noByDefault] = quitAnsweredWithEnter();
        QCOMPARE(asked, QString("Ein Fahrzeug ist auf der Strecke. Trotzdem beenden?"));
        QVERIFY(noByDefault);
        QVERIFY(w->isVisible());
        QVERIFY(part<QTimer>(*w, "Timer1")->isActive());
        tick(1);
        tick(2500);
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(), QString("00.02,50")); // the run goes on
    }

    // A title typed letter by letter, as the desktop delivers the keys (to the
    // window), is one change: one journal line, one write of the settings,
    // once typing pauses (or the field is left); a car on the course, its
    // display ticking, changes nothing of it.
    void typedTitleIsOneChange() {
        ready();
        w->desk().start(RunSource::Button);
        part<QTimer>(*w, "Timer1")->start(); // the display ticks as at the table
        auto* title = part<QLineEdit>(*w, "Edit1");
        QApplication::setActiveWindow(w.get());
        title->setFocus();
        title->selectAll();
        int writes = 0;
        connect(&w->settings(), &SettingsStore::changed, [&] { ++writes; });
        for (const QChar c : QString("Kistenrennen 26")) {
            key(c.toLatin1());
            QTest::qWait(15);
        }
        QCOMPARE(title->text(), QString("Kistenrennen 26"));
        QCOMPARE(w->race().title(), QString("Titul:"));
        QTRY_COMPARE_WITH_TIMEOUT(w->race().title(), QString("Kistenrennen 26"), 5000);
        QCOMPARE(writes, 1);
        QCOMPARE(journalText().count("\tTitel\tKistenrennen 26\n"), 1);
        QCOMPARE(journalText().count("\tTitel\tK"), 1);
        QCOMPARE(testSettings().value("Titul").toString(), QString("Kistenrennen 26"));
        // A command given before the pause sees the title as typed.
        key('!');
        key(Qt::Key_F11);
        QCOMPARE(w->race().title(), QString("Kistenrennen 26!"));
        QCOMPARE(writes, 2);
        // Leaving the field settles it at once.
        key('?');
        part<StringGrid>(*w, "StringGrid1")->setFocus();
        QCOMPARE(w->race().title(), QString("Kistenrennen 26!?"));
        QCOMPARE(writes, 3);
    }

    // The window going (as the test's does, without a close) while a title is
    // being typed: the focus leaving the field on the way out reaches no race,
    // desk or journal that went before it.
    void windowGoesWhileTheTitleIsTyped() {
        auto* title = part<QLineEdit>(*w, "Edit1");
        QApplication::setActiveWindow(w.get());
        title->setFocus();
        title->selectAll();
        for (const QChar c : QString("Abfahrt"))
            key(c.toLatin1());
        QCOMPARE(title->text(), QString("Abfahrt"));
        w.reset();
        QVERIFY(!journalText().contains("\tTitel\tAbfahrt"));
        forgetJournals(); // no restore offered to the window of the cleanup
        w = std::make_unique<MainWindow>(clock);
    }

    // Esc in a cell being typed cancels the typing, nothing more: the cell
    // keeps its text and nobody is asked to quit, a car on the course or not.
    void escapeInACellCancelsTheTypingOnly() {
        ready();
        setParticipants({"4", "7"});
        w->desk().start(RunSource::Button);
        auto* grid = part<StringGrid>(*w, "StringGrid1");
        QApplication::setActiveWindow(w.get());
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        key(Qt::Key_Return);
        QTRY_VERIFY(grid->isEditing());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText("Falsch, Fritz");
        QString asked;
        onModal([&](QWidget* d) {
            asked = part<QLabel>(*d, "Label1")->text();
            part<QPushButton>(*d, "Button2")->click(); // "Nein"
        });
        key(Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY2(asked.isEmpty(), qPrintable(asked));
        QVERIFY(!grid->isEditing());
        QCOMPARE(w->race().cell(1, 1), QString());
        QVERIFY(w->isVisible());
        // Outside a cell Esc quits, and asks, as before.
        key(Qt::Key_Escape);
        QTRY_COMPARE(asked, QString("Ein Fahrzeug ist auf der Strecke. Trotzdem beenden?"));
        QVERIFY(w->isVisible());
    }

    // Several cars out: quitting asks like with one, "Nein" first.
    void quitWithSeveralCarsOutAsksNoFirst() {
        ready();
        setParticipants({"4", "7", "9"});
        w->settings().setSeveralCars(true);
        w->desk().setSeveralCars(true);
        for (int car = 0; car < 3; ++car) {
            key(Qt::Key_F5);
            tick(1000);
        }
        QCOMPARE(w->race().run().course.size(), 3);
        const auto [asked, noByDefault] = quitAnsweredWithEnter();
        QCOMPARE(asked, QString("3 Fahrzeuge sind auf der Strecke. Trotzdem beenden?"));
        QVERIFY(noByDefault);
        QVERIFY(w->isVisible());
        QCOMPARE(w->race().run().course.size(), 3);
    }

    void quitQuestionAnsweredYesStoresTheTitle() {
        // The window is closed without waiting for the typing pause, so closing must store the
        // waiting title itself.
        part<QLineEdit>(*w, "Edit1")->setText("Seifenkistenrennen 2026");
        answerConfirmation(true);
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        // close() hides the window but leaves the object alive until cleanup(), so its timer can
        // still be asked.
        QVERIFY(!part<QTimer>(*w, "Timer1")->isActive());
        QCOMPARE(testSettings().value("Titul").toString(), QString("Seifenkistenrennen 2026"));
    }
};

// The moc file is included below because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same translation unit.
TALFIX_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
