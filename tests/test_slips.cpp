// Slips at the timing table, made through the window as an operator makes
// them: none loses a booked time, and Ctrl+Z brings back the protocol as it
// was, to the byte of its saved file.
#include "RaceAtTheTable.h"

#include "app/JournalChooser.h"
#include "office/ExportFile.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QTreeWidget>

class TestSlips : public RaceAtTheTable {
    Q_OBJECT

    StringGrid* grid() { return part<StringGrid>(*w, "StringGrid1"); }
    void undo() { keyToWindow(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { keyToWindow(Qt::Key_Y, Qt::ControlModifier); }
    // Undone with "Ja" to the question a start or finish asks.
    void undoAnswered() {
        answerConfirmation(true);
        undo();
    }

    QStringList bookedTimes() {
        QStringList times;
        for (const ProtocolRow& row : protocol().rows())
            for (int c : {Column::PreRun, Column::Run1, Column::Run2})
                if (!row.text(c).isEmpty())
                    times << row.text(c);
        times.sort();
        return times;
    }

    // The data row of this start number.
    int rowOf(const QString& number) {
        for (int r = 1; r < protocol().rowCount(); ++r)
            if (protocol().cell(Column::StartNumber, r) == number)
                return r;
        return -1;
    }

    // Whether the grid's menu, opened as a right click opens it, offers the entry.
    bool menuOffers(const char* entry) {
        auto* menu = part<QMenu>(*w, "PopupMenu1");
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5));
        QApplication::sendEvent(grid()->viewport(), &click);
        const bool offered = menu->isVisible() && part<QAction>(*w, entry)->isEnabled();
        menu->hide();
        return offered;
    }

    // "Zeit in anderen Lauf verschieben…" on the cell, into `to`; `answer`
    // runs before OK, to answer the question that may follow.
    void moveTime(int column, int row, const QString& to, std::function<void()> answer = {}) {
        grid()->setCurrentCell(column, row);
        onModal([to, answer](QWidget* d) {
            QCOMPARE(d->objectName(), QString("MoveTimeDialog"));
            auto* runs = part<QComboBox>(*d, "RunBox");
            runs->setCurrentIndex(runs->findText(to, Qt::MatchStartsWith));
            if (answer)
                answer();
            part<QPushButton>(*d, "Button1")->click();
        });
        part<QAction>(*w, "MoveTimeItem")->trigger();
    }

    QLineEdit* cellEditor() {
        for (auto* editor : grid()->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

private slots:
    void init() {
        beginTest();
        startProgram();
        race();
    }
    void cleanup() { endTest(); }

    // "OK" in the starter list with a late entrant: every time stays, the
    // newcomer is timed and ranked, and Ctrl+Z takes it all back.
    void starterListOkKeepsEveryTime() {
        const QByteArray before = savedProtocol("vorher.txt");
        const QStringList times = bookedTimes();
        addToStarterList({{"13", "Nachmelder, Paul"}});
        QCOMPARE(bookedTimes(), times);
        QCOMPARE(protocol().cell(Column::Name, 4), QString("Nachmelder, Paul"));
        run("13", 50000);
        QCOMPARE(protocol().cell(Column::PreRun, 4), QString("00.50,00"));
        part<QPushButton>(*w, "BitBtn2")->click();
        QVERIFY(!protocol().cell(Column::Place, 4).isEmpty());
        undo();         // Berechnen
        undoAnswered(); // the finish
        undoAnswered(); // the start
        undo();         // the list taken over
        QCOMPARE(savedProtocol("zurueck.txt"), before);
    }

    // After a crash the starter list shows the restored participants, so
    // "OK" there keeps the race as it is.
    void starterListAfterARestoreHoldsTheRace() {
        const QByteArray before = savedProtocol("vorher.txt");
        crash();
        answerConfirmation(true); // restore
        startProgram();
        QCOMPARE(savedProtocol("wieder.txt").size(), before.size());
        const QStringList times = bookedTimes();
        onModal(
            [](QWidget* d) {
                answerConfirmation(true); // "Daten gespeichert?" Ja
                qobject_cast<StarterListWindow*>(d)->takeOver();
            },
            &StarterListWindow::staticMetaObject);
        part<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(bookedTimes(), times);
        QCOMPARE(savedProtocol("danach.txt"), before);
    }

    // Keys typed on a cell holding a time do not replace it, and F5 and F7
    // go on timing; a time changes on purpose only, after a question.
    void typingOverATimeNeedsPurpose() {
        const QByteArray before = savedProtocol("vorher.txt");
        grid()->setFocus();
        grid()->setCurrentCell(Column::PreRun, 2); // 00.45,12 of number 7
        keyToWindow(Qt::Key_F5);
        QTest::keyClick(grid(), Qt::Key_5); // meant for the start number list
        clock.advance(40000);
        keyToWindow(Qt::Key_F7);
        QVERIFY(!grid()->isEditing());
        QCOMPARE(protocol().cell(Column::PreRun, 2), QString("00.45,12"));
        QCOMPARE(protocol().cell(Column::PreRun, 5), QString("00.40,00")); // a row of its own

        QTest::keyClick(grid(), Qt::Key_Return); // on purpose
        QLineEdit* editor = cellEditor();
        QVERIFY(editor);
        editor->setText("00.45,99");
        QString asked;
        answerConfirmation(false, &asked);       // Nein
        QTest::keyClick(editor, Qt::Key_Return); // taken when the editor has done with the key
        QTRY_COMPARE(asked,
                     QString("Zeit 00.45,12 von 7 in Vorlauf durch 00.45,99 ersetzen?|Ja|Nein|"
                             "question"));
        QCOMPARE(protocol().cell(Column::PreRun, 2), QString("00.45,12"));

        answerConfirmation(false, &asked);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(asked, QString("Zeit 00.45,12 von 7 in Vorlauf löschen?|Ja|Nein|question"));
        QCOMPARE(protocol().cell(Column::PreRun, 2), QString("00.45,12"));
        answerConfirmation(true);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(protocol().cell(Column::PreRun, 2), QString());

        undo();         // the deletion
        undoAnswered(); // the finish
        undoAnswered(); // the start
        QCOMPARE(savedProtocol("zurueck.txt"), before);
    }

    // A wrong "Ersetzen" copies over a booked time; Ctrl+Z brings it back.
    void wrongReplaceIsUndone() {
        const QByteArray before = savedProtocol("vorher.txt");
        grid()->setCurrentCell(Column::PreRun, 4); // the time booked without number
        onModal([](QWidget* d) {
            part<QComboBox>(*d, "ComboBox1")->setEditText("9");
            part<QPushButton>(*d, "Button1")->click();
        });
        QString asked;
        answerConfirmation(true, &asked); // "Ja": the operator means it
        part<QAction>(*w, "N21")->trigger();
        QCOMPARE(asked, QString("Zeit 00.47,01 von 9 in Vorlauf durch 00.46,55 ersetzen?|Ja|Nein|"
                                "question"));
        QCOMPARE(protocol().cell(Column::PreRun, 3), QString("00.46,55"));
        QVERIFY(part<QAction>(*w, "UndoItem")
                    ->text()
                    .startsWith("Rückgängig: Ersetzen: Vorlauf für 9"));
        undo();
        QCOMPARE(savedProtocol("zurueck.txt"), before);
        redo();
        QCOMPARE(protocol().cell(Column::PreRun, 3), QString("00.46,55"));
    }

    // Clearing the protocol is taken back like any change, and what came
    // back survives a crash.
    void clearingIsUndone() {
        const QByteArray before = savedProtocol("vorher.txt");
        answerConfirmation(true);
        keyToWindow(Qt::Key_F10);
        QCOMPARE(protocol().rowCount(), 2);
        undo();
        QCOMPARE(savedProtocol("zurueck.txt"), before);
        crash();
        answerConfirmation(true); // restore
        startProgram();
        QCOMPARE(savedProtocol("wieder.txt"), before);
    }

    // A start number typed into the protocol: offered, ranked, and taken back.
    void lateEntrantTypedIntoTheProtocol() {
        const QByteArray before = savedProtocol("vorher.txt");
        type(Column::StartNumber, 4, "13");
        QVERIFY(protocol().startNumbers().contains("13"));
        part<QPushButton>(*w, "BitBtn2")->click();
        bool ranked = false;
        for (const ProtocolRow& row : protocol().rows())
            ranked = ranked || (row.startNumber == "13" && !row.place.isEmpty());
        QVERIFY(ranked);
        undo(); // Berechnen
        undo(); // the number typed
        QVERIFY(!protocol().startNumbers().contains("13"));
        QCOMPARE(savedProtocol("zurueck.txt"), before);
    }

    // A wrong "Nein" to the restore question: "Rennjournal öffnen…" brings the
    // race back as it stood at its end, or at a change chosen from its list.
    void journalOpenedAfterAWrongNo() {
        const QByteArray before = savedProtocol("vorher.txt");
        crash();
        answerConfirmation(false); // "Nein": not restored
        startProgram();
        QCOMPARE(protocol().rowCount(), 2);
        const auto openJournal = [this](int step) {
            onModal(
                [step](QWidget* d) {
                    auto* journals = d->findChild<QTreeWidget*>("Journals");
                    auto* steps = d->findChild<QTreeWidget*>("Steps");
                    // The race's journal among those the clearing and undoing began.
                    for (int i = 0; i < journals->topLevelItemCount(); ++i) {
                        journals->setCurrentItem(journals->topLevelItem(i));
                        if (steps->topLevelItemCount() > 1 &&
                            steps->topLevelItem(1)->text(1) == "Berechnen")
                            break;
                    }
                    QCOMPARE(journals->currentItem()->text(1), QString("Seifenkisten 2026"));
                    QCOMPARE(steps->topLevelItem(1)->text(1), QString("Berechnen"));
                    steps->setCurrentItem(steps->topLevelItem(step));
                    qobject_cast<QDialog*>(d)->accept();
                },
                &JournalChooser::staticMetaObject);
            part<QAction>(*w, "JournalItem")->trigger();
        };
        openJournal(0); // its end
        QCOMPARE(savedProtocol("wieder.txt"), before);
        undo();
        QCOMPARE(protocol().rowCount(), 2);
        openJournal(2); // before "Berechnen"
        QVERIFY(protocol().cell(Column::Place, 1).isEmpty());
        QCOMPARE(protocol().cell(Column::PreRun, 3), QString("00.46,55"));
    }

    // "Abbrechen" to "Protokoll wird gelöscht!" before "Rennjournal öffnen…"
    // opens nothing: no journal is offered and the protocol stays. "OK" clears
    // and offers the journals; cancelled there, Ctrl+Z brings the protocol back.
    void journalNotOpenedOnAbbrechen() {
        const QByteArray before = savedProtocol("vorher.txt");
        const quint64 lastStep = protocol().nextUndo()->id;
        QString asked;
        bool offered = false;
        const auto openJournal = [&](bool clear) {
            answerConfirmation(clear, &asked);
            onModal(
                [&offered](QWidget* d) {
                    offered = true;
                    qobject_cast<QDialog*>(d)->reject();
                },
                &JournalChooser::staticMetaObject);
            part<QAction>(*w, "JournalItem")->trigger();
        };
        openJournal(false);
        QCOMPARE(asked, QString("Protokoll wird gelöscht!|OK|Abbrechen|info"));
        QVERIFY(!offered);
        QCOMPARE(protocol().nextUndo()->id, lastStep); // nothing cleared on the way
        QCOMPARE(savedProtocol("danach.txt"), before);

        openJournal(true);
        QVERIFY(offered);
        QCOMPARE(protocol().rowCount(), 2);
        undo();
        QCOMPARE(savedProtocol("zurueck.txt"), before);
    }

    // A time booked into the wrong run goes into the right one from the
    // grid's menu; a time there is replaced only after a question naming
    // both. Ctrl+Z moves it back, and what was moved survives a crash.
    void aTimeInTheWrongRunIsMoved() {
        const QByteArray before = savedProtocol("vorher.txt");
        const int anna = rowOf("7"), cem = rowOf("12");
        grid()->setCurrentCell(Column::Name, anna);
        QVERIFY(!menuOffers("MoveTimeItem"));
        grid()->setCurrentCell(Column::PreRun, anna);
        QVERIFY(menuOffers("MoveTimeItem"));
        QString shown, offered;
        onModal([&](QWidget* d) {
            shown = part<QLabel>(*d, "Label1")->text();
            auto* runs = part<QComboBox>(*d, "RunBox");
            offered = runs->currentText() + "|" + runs->itemText(0) + "|" + runs->itemText(1);
            part<QPushButton>(*d, "Button1")->click();
        });
        part<QAction>(*w, "MoveTimeItem")->trigger();
        QCOMPARE(shown, QString("Zeit 00.45,12 von 7 (Anna Berg) in Vorlauf"));
        QCOMPARE(offered, QString("Lauf1|Lauf1|Lauf2")); // the empty run first
        QCOMPARE(protocol().cell(Column::PreRun, anna), QString());
        QCOMPARE(protocol().cell(Column::Run1, anna), QString("00.45,12"));

        QString asked;
        moveTime(Column::PreRun, cem, "Lauf1", [&] { answerConfirmation(false, &asked); });
        QCOMPARE(asked, QString("Zeit 00.50,00 von 12 in Lauf1 durch 00.46,55 aus Vorlauf "
                                "ersetzen?|Ja|Nein|question"));
        QCOMPARE(protocol().cell(Column::Run1, cem), QString("00.50,00"));
        moveTime(Column::PreRun, cem, "Lauf1", [] { answerConfirmation(true); });
        QCOMPARE(protocol().cell(Column::PreRun, cem), QString());
        QCOMPARE(protocol().cell(Column::Run1, cem), QString("00.46,55"));
        QVERIFY(part<QAction>(*w, "UndoItem")
                    ->text()
                    .startsWith("Rückgängig: Zeit 00.46,55 für 12 von Vorlauf nach Lauf1"));
        const QByteArray moved = savedProtocol("verschoben.txt");
        undo();
        undo();
        QCOMPARE(savedProtocol("zurueck.txt"), before);
        redo();
        redo();
        QCOMPARE(savedProtocol("wieder.txt"), moved);
        crash();
        answerConfirmation(true); // restore
        startProgram();
        QCOMPARE(savedProtocol("danach.txt"), moved);
    }

    // With one car out, "Fahrzeug auf der Strecke umnummerieren…" gives it
    // the number it really has: its finish goes there. Ctrl+Z takes it
    // back, and after a crash it is still out under that number.
    void aCarStartedUnderTheWrongNumberIsRenumbered() {
        QVERIFY(!part<QAction>(*w, "RenumberItem")->isEnabled()); // no car out
        part<QRadioButton>(*w, "RadioButton2")->setChecked(true); // Lauf1
        auto* numbers = part<QComboBox>(*w, "ComboBox2");
        numbers->setCurrentIndex(numbers->findText("7"));
        keyToWindow(Qt::Key_F5); // it is 9 that starts
        QVERIFY(menuOffers("RenumberItem"));
        QString car, offered;
        onModal([&](QWidget* d) {
            QCOMPARE(d->objectName(), QString("RenumberDialog"));
            car = part<QComboBox>(*d, "CarBox")->currentText();
            auto* box = part<QComboBox>(*d, "NumberBox");
            for (int i = 0; i < box->count(); ++i)
                offered += box->itemText(i) + "|";
            box->setCurrentIndex(box->findData("9"));
            part<QPushButton>(*d, "Button1")->click();
        });
        part<QAction>(*w, "RenumberItem")->trigger();
        QCOMPARE(car, QString("7 – Anna Berg (Lauf1)"));
        QCOMPARE(offered, QString("9 – Ben Kurz|12 – Cem Dal|"));
        QCOMPARE(numbers->currentText(), QString("9"));
        QVERIFY(part<QAction>(*w, "UndoItem")
                    ->text()
                    .startsWith("Rückgängig: Fahrzeug 7 in 9 umnummeriert"));
        undo();
        QCOMPARE(numbers->currentText(), QString("7"));
        redo();
        QCOMPARE(numbers->currentText(), QString("9"));
        clock.advance(30000);
        crash();
        answerConfirmation(true); // restore
        startProgram();
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->currentText(), QString("9"));
        clock.advance(11000);
        keyToWindow(Qt::Key_F7);
        QCOMPARE(protocol().cell(Column::Run1, rowOf("9")), QString("00.41,00"));
        QCOMPARE(protocol().cell(Column::Run1, rowOf("7")), QString());
    }

    // A finish is never taken back behind the operator's back: Ctrl+Z asks,
    // "Nein" keeps it; "Ja" puts the car back on the course, and that too
    // survives a crash.
    void undoingAFinishAsks() {
        run("", 41000);
        const int rows = protocol().rowCount();
        QString asked;
        answerConfirmation(false, &asked);
        undo();
        QVERIFY(asked.startsWith("„Zeit 00.41,00 ohne Startnummer in Vorlauf“ rückgängig machen?"));
        QVERIFY(asked.endsWith("|Ja|Nein|question"));
        QCOMPARE(protocol().rowCount(), rows);
        undoAnswered();
        QCOMPARE(protocol().rowCount(), rows - 1);
        QVERIFY(protocol().run().carOnCourse());
        crash();
        answerConfirmation(true); // restore
        startProgram();
        QVERIFY(protocol().run().carOnCourse());
        QCOMPARE(protocol().rowCount(), rows - 1);
    }

    // The program's keys win in the title field: Ctrl+U and Ctrl+X make the
    // certificates and the workbook and leave the title whole.
    void programKeysLeaveTheTitleWhole() {
        auto* title = part<QLineEdit>(*w, "Edit1");
        QApplication::setActiveWindow(w.get());
        title->setFocus();
        const auto made = [] {
            return QDir(exportFolder()).entryList({"Urkunden*", "Zeitenprotokoll*.xlsx"}).size();
        };
        const qsizetype before = made();
        for (const auto key : {Qt::Key_U, Qt::Key_X}) {
            title->selectAll();
            keyToWindow(key, Qt::ControlModifier);
            QCOMPARE(title->text(), QString("Seifenkisten 2026"));
        }
        QTRY_COMPARE(made(), before + 2);
        title->clearFocus();
        QCOMPARE(protocol().title(), QString("Seifenkisten 2026"));
    }

    // Where the system keeps no password, the question waits beside the table,
    // also straight after a restore: the run's keys book meanwhile, from the
    // window and from the question itself.
    void passwordQuestionLeavesTheTableFree() {
        QSettings s = testSettings();
        s.setValue("Veroeffentlichen", "https://127.0.0.1:9/ergebnisse/");
        s.setValue("VeroeffentlichenBenutzer", "zeit");
        s.setValue("VeroeffentlichenGeheim", 1);
        s.sync();
        crash();
        answerConfirmation(true); // restore
        startProgram();
        QDialog* question = nullptr;
        QTRY_VERIFY((question = w->findChild<QDialog*>("SecretPrompt")) && question->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        const int rows = protocol().rowCount();
        run("", 40000);
        QCOMPARE(protocol().cell(Column::PreRun, rows), QString("00.40,00"));
        // Clicked into, the question passes the run's keys on.
        QTest::keyClick(question->windowHandle(), Qt::Key_F5);
        QVERIFY(protocol().run().carOnCourse());
        clock.advance(41000);
        QTest::keyClick(question->windowHandle(), Qt::Key_F7);
        QCOMPARE(protocol().cell(Column::PreRun, rows + 1), QString("00.41,00"));
        QVERIFY(question->isVisible());
        question->findChild<QLineEdit*>("SecretEdit")->setText("geheim");
        QTest::keyClick(question->windowHandle(), Qt::Key_Return);
        QTRY_VERIFY(!w->findChild<QDialog*>("SecretPrompt"));
    }
};

TALFIX_TEST_MAIN(TestSlips)

#include "test_slips.moc"
