// The race journal: its lines, replaying them, and the window that writes
// them and restores from them after an abnormal end.
#include "FileSizeLimit.h"
#include "RaceAtTheTable.h"
#include "journal/JournalLine.h"
#include "journal/JournalReplay.h"
#include "journal/RaceJournal.h"
#include "platform/StringGrid.h"
#include "starters/StarterListWindow.h"
#include "timing/ClockDisplay.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTreeWidget>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The folder this test looks for journals in. Some tests put a finished file there before the
// first start, and one puts a plain file in its place.
QString journalFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The events of all journals, oldest first; a snapshot's rows and run state left out.
QStringList journalEvents() {
    // Each event becomes one string of its name and fields, as "Ziel|Taste|7|Vorlauf|00.45,12", so
    // a whole session compares as one list. What does not parse is passed over, such as the empty
    // piece that split() leaves behind the last line break.
    QStringList events;
    for (const QString& path : journalFiles())
        for (const QByteArray& raw : fileBytes(path).split('\n'))
            if (const auto line = parseJournalLine(QString::fromUtf8(raw)))
                if (line->event != JournalEvent::Row && line->event != JournalEvent::RunState)
                    events << (QStringList{line->event} + line->fields).join('|');
    return events;
}

// Ends each line with a line break, the last one too. Replay depends on it: a last line without
// one counts as cut off and is not applied, so leaving the break out here would lose the last
// event.
QByteArray journal(const QList<JournalLine>& lines) {
    QByteArray text;
    for (const JournalLine& l : lines)
        text += journalLineText(l).toUtf8() + '\n';
    return text;
}

// Time and stamp are fixed, since the tests that use this look at the event and its fields. The
// one test that compares the stamp expects the 1000 given here.
JournalLine entry(const QString& name, const QStringList& fields = {}) {
    return {QDateTime(QDate(2026, 5, 1), QTime(10, 0)), 1000, name, fields};
}

// The column order behind the numbers in these tests: 4 is Vorlauf, 5 Lauf1, 6 Lauf2, 7 the total
// and 8 the place. Journal events name the row first and then the column, while cell() and type()
// take the column first.
const QStringList kHeader = {"StNr.", "Name, Vorname", "Klasse",    "Verein", "Vorlauf",
                             "Lauf1", "Lauf2",         "Ges.-Zeit", "Platz"};

} // namespace

class TestJournal : public RaceAtTheTable {
    Q_OBJECT

    QStringList startNumbers() {
        // The start numbers offered for choice, in their order. They are read from the box and not
        // from the protocol, because a restore has to bring back both.
        QStringList numbers;
        auto* box = part<QComboBox>(*w, "ComboBox2");
        for (int i = 0; i < box->count(); ++i)
            numbers << box->itemText(i);
        return numbers;
    }

    // The program killed: no normal end, the window simply gone.
    void crash() { w.reset(); }

private slots:
    // Qt Test calls this pair around each test function and each data row, so no test finds the
    // journals of the one before.
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    // ---- lines and replay

    void lineKeepsEveryCharacterOnOneLine_data() {
        // The characters that could break a line made of fields with tabs between them. The
        // backslash row holds a backslash followed by n, which must not come back as a line break,
        // and ends in a backslash, which must not swallow the separator behind it.
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Anna Berg";
        QTest::newRow("tab") << "a\tb";
        QTest::newRow("line breaks") << "Zeile\r\nZeile";
        QTest::newRow("backslashes") << "C:\\Rennen\\n\\";
        QTest::newRow("umlauts") << "Jürgen Größ";
        QTest::newRow("empty") << "";
    }
    void lineKeepsEveryCharacterOnOneLine() {
        QFETCH(QString, field);
        // The field under test stands between two others: a separator lost or added would shift
        // "x" or change the number of fields, and the comparison below would show it.
        const JournalLine line = entry("Zelle", {"1", field, "x"});
        const QString text = journalLineText(line);
        QVERIFY(!text.contains('\n') && !text.contains('\r'));
        const auto back = parseJournalLine(text);
        QVERIFY(back);
        QCOMPARE(back->fields, line.fields);
        QCOMPARE(back->stampMs, qint64(1000));
        QCOMPARE(back->time, line.time);
    }

    void replayRebuildsTheProtocol() {
        // Only number and name are given for each starter. Replay fills the rows up to the nine
        // columns of the header, as the comparison of Anna's row shows.
        ProtocolState start{
            {kHeader, {"7", "Anna"}, {"9", "Ben"}}, {"7", "9"}, "Rennen", {}, false};
        QList<JournalLine> lines =
            protocolLines("Starterliste übernommen", start, QDateTime::currentDateTime(), 5);
        // Ben's finish goes to row 2. The barrier's finish has no start number, so its time opens
        // row 3. "Ersetzen" gives the time in row 3, column 5 to number 7, which is Anna in row 1,
        // and "Satz löschen" then removes row 3. "Zelle" carries row, column, old text and new
        // text.
        lines << entry("Start", {"Taste"}) << entry("Ziel", {"Taste", "9", "Lauf1", "00.45,12"})
              << entry("Ziel", {"Lichtschranke", "", "Lauf1", "00.47,00"})
              << entry("Ersetzen", {"3", "5", "7"}) << entry("Satz löschen", {"3"})
              << entry("Zelle", {"1", "4", "", "00.44,00"}) << entry("Titel", {"Finale"})
              << entry("Berechnen", {"2"}) << entry("Gespeichert", {"/tmp/p.txt"});
        const auto state = replayJournal(journal(lines));
        QVERIFY(state);
        QCOMPARE(state->title, QString("Finale"));
        QCOMPARE(state->startNumbers, QStringList({"7", "9"}));
        // Header, Anna and Ben: the row that the finish without a number had added is gone again.
        QCOMPARE(state->rows.size(), 3);
        QCOMPARE(state->rows[0], kHeader);
        // Anna: pre-run 0.44 stands in for Lauf2 -> 0.47 + 0.44; Ben: 0.45,12 + 12.60,99.
        QCOMPARE(state->rows[1],
                 QStringList({"7", "Anna", "", "", "00.44,00", "00.47,00", "", "01.31,00", "1"}));
        // Ben has one run only, so his total ends up behind Anna's 01.31,00 and he comes second.
        QCOMPARE(state->rows[2].mid(0, 2), QStringList({"9", "Ben"}));
        QCOMPARE(state->rows[2][8], QString("2"));
    }

    // How equal totals are placed comes back with the race: a journal's
    // protocol says "gleicher Platz" (row order needs no word, so that such a
    // journal reads as before), its "Berechnen" lines say it, and where an
    // older journal's protocol names no rule its places show it.
    void replayGivesTheTieRule_data() {
        QTest::addColumn<QString>("said");  // the protocol's word, if any
        QTest::addColumn<QString>("place"); // Cleo's place, tied with Ben's 2
        QTest::addColumn<QStringList>("computed");
        QTest::addColumn<int>("ties");
        const auto shared = int(TieRule::SharedPlace), rowOrder = int(TieRule::RowOrder);
        QTest::newRow("said") << "gleicher Platz"
                              << "" << QStringList() << shared;
        QTest::newRow("no word, no places") << ""
                                            << "" << QStringList() << rowOrder;
        QTest::newRow("no word, shared places") << ""
                                                << "2" << QStringList() << shared;
        QTest::newRow("no word, places apart") << ""
                                               << "3" << QStringList() << rowOrder;
        QTest::newRow("computed sharing") << ""
                                          << "" << QStringList{"alle", "gleicher Platz"} << shared;
        QTest::newRow("computed by row order") << "gleicher Platz"
                                               << "2" << QStringList{"alle"} << rowOrder;
        QTest::newRow("a rule no one knows") << "Würfeln"
                                             << "2" << QStringList() << shared;
    }
    void replayGivesTheTieRule() {
        QFETCH(QString, said);
        QFETCH(QString, place);
        QFETCH(QStringList, computed);
        QFETCH(int, ties);
        const QString total = place.isEmpty() ? "" : "01.22,00";
        ProtocolState start{{kHeader,
                             {"7", "Anna", "", "", "", "00.40,00", "00.40,00", "01.20,00", "1"},
                             {"9", "Ben", "", "", "", "00.41,00", "00.41,00", total, "2"},
                             {"12", "Cleo", "", "", "", "00.41,00", "00.41,00", total, place}},
                            {"7", "9", "12"},
                            "",
                            {},
                            false};
        QList<JournalLine> lines = protocolLines("x", start, QDateTime::currentDateTime(), 5);
        QVERIFY(std::none_of(lines.cbegin(), lines.cend(),
                             [](const JournalLine& l) { return l.event == JournalEvent::Ties; }));
        if (!said.isEmpty())
            lines.insert(3, entry("Gleichstand", {said})); // after the start numbers
        if (!computed.isEmpty())
            lines << entry("Berechnen", computed);
        QStringList skipped;
        const auto state = replayJournal(journal(lines), &skipped);
        QVERIFY(state);
        QCOMPARE(int(state->ties), ties);
        QCOMPARE(skipped.size(), said == "Würfeln" ? 1 : 0);
        // Written again, the journal's protocol says what it read.
        const auto again = protocolLines("x", *state, QDateTime::currentDateTime(), 5);
        QCOMPARE(replayJournal(journal(again))->ties, state->ties);
        QCOMPARE(std::count_if(again.cbegin(), again.cend(),
                               [](const JournalLine& l) {
                                   return l.event == JournalEvent::Ties &&
                                          l.fields == QStringList{"gleicher Platz"};
                               }),
                 ties == int(TieRule::SharedPlace) ? 1 : 0);
    }

    void replayStopsAtWhatIsNotComplete() {
        ProtocolState start{{kHeader, {"7", "Anna"}}, {"7"}, "", {}, false};
        QByteArray text = journal(protocolLines("x", start, QDateTime::currentDateTime(), 5));
        // Ten bytes less damage the line that closes the snapshot. Without that line nobody can
        // tell whether rows are missing, so replay returns nothing instead of a partial protocol.
        QByteArray cut = text.left(text.size() - 10); // the snapshot's end cut off
        QVERIFY(!replayJournal(cut));
        QVERIFY(!replayJournal(""));
        text += journal({entry("Ziel", {"Taste", "7", "Vorlauf", "00.40,00"})});
        // This line has no line break at its end. Its time "00.4" might pass for a real one, so
        // the missing break is what tells replay to leave it out.
        text += "2026-05-01 10:00:00.000\t1000\tZiel\tTaste\t7\tLauf1\t00.4"; // cut by the crash
        const auto state = replayJournal(text);
        QVERIFY(state);
        QCOMPARE(state->rows[1][4], QString("00.40,00"));
        // Lauf1 stays empty, while the complete finish just before the cut line is kept.
        QCOMPARE(state->rows[1][5], QString());
        QCOMPARE(journalEnd(text), JournalEnd::Abnormal);
        // Takes away the cut line, so that the endings added below start on a line of their own.
        const QByteArray whole = text.left(text.lastIndexOf('\n') + 1);
        QCOMPARE(journalEnd(whole + journal({entry("Programm beendet")})), JournalEnd::Done);
        QCOMPARE(journalEnd(whole + journal({entry("Programm beendet", {"ungespeichert"})})),
                 JournalEnd::Unsaved);
        // The refusal comes after the unsaved end and outweighs it: the last word in the journal
        // decides, and a protocol once declined is not offered again.
        QCOMPARE(journalEnd(whole + journal({entry("Programm beendet", {"ungespeichert"}),
                                             entry("Wiederherstellung abgelehnt")})),
                 JournalEnd::Done);
    }

    // An event that does not fit (a hand edit, a fault) is left out and
    // named with its line; every sound event around it is applied.
    void replaySkipsWhatDoesNotFit() {
        ProtocolState start{{kHeader, {"7", "Anna"}, {"9", "Ben"}}, {"7", "9"}, "", {}, false};
        QList<JournalLine> lines =
            protocolLines("Starterliste übernommen", start, QDateTime::currentDateTime(), 5);
        QCOMPARE(lines.size(), 7);
        lines << entry("Ziel", {"Taste", "7", "Vorlauf", "00.40,00"})
              << entry("Zelle", {"999", "4", "", "00.10,00"})
              << entry("Ziel", {"Taste", "9", "Lauf9", "00.41,00"})
              << entry("Zelle", {"1", "99", "", "x"}) << entry("Zelle", {"x", "4", "", "y"})
              << entry("Ziel", {"Taste", "9", "Vorlauf", "00.42,00"});
        // A line in the middle that cannot be read at all, and one cut short at the end.
        const QByteArray text = journal(lines.mid(0, lines.size() - 1)) + "\x01kaputt\xff\n" +
                                journal({lines.last()}) + journal({lines.last()}).left(20);
        // Filled in file order with one entry for each event left out. Passing it is optional:
        // other tests call replayJournal() without it.
        QStringList skipped;
        const auto state = replayJournal(text, &skipped);
        QVERIFY(state);
        QCOMPARE(state->rows[1][4], QString("00.40,00"));
        QCOMPARE(state->rows[2][4], QString("00.42,00")); // after the unreadable line
        QCOMPARE(skipped.size(), 5);
        QCOMPARE(skipped[4], QString("Journalzeile 13: unlesbar"));
        QCOMPARE(skipped[0], QString("Journalzeile 9 („Zelle“): Zeile oder Spalte außerhalb des "
                                     "Protokolls"));
        QVERIFY2(skipped[1].startsWith("Journalzeile 10 („Ziel“)") && skipped[1].contains("Lauf9"),
                 qPrintable(skipped[1]));
        QVERIFY(skipped[2].startsWith("Journalzeile 11 („Zelle“)"));
        QVERIFY(skipped[3].startsWith("Journalzeile 12 („Zelle“)"));
    }

    // Every field is read as its event writes it: a torn or edited line is
    // left out and named with why, and what follows it is restored.
    void replayLeavesOutATornLine_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("why");
        const QString finish = "Ziel", noTime = "Journal: „%1“ ist keine Zeit";
        QTest::newRow("letters as a time")
            << finish << QStringList{"Taste", "7", "Vorlauf", "ab.cd,ef"} << noTime.arg("ab.cd,ef");
        QTest::newRow("a time cut short")
            << finish << QStringList{"Taste", "7", "Vorlauf", "00.0"} << noTime.arg("00.0");
        QTest::newRow("minutes beyond the clock")
            << finish << QStringList{"Taste", "7", "Vorlauf", "999.00,00"}
            << noTime.arg("999.00,00");
        QTest::newRow("an hour") << finish << QStringList{"Taste", "7", "Vorlauf", "60.00,00"}
                                 << noTime.arg("60.00,00");
        QTest::newRow("seconds beyond a minute")
            << finish << QStringList{"Taste", "7", "Vorlauf", "00.60,00"} << noTime.arg("00.60,00");
        QTest::newRow("no time") << finish << QStringList{"Taste", "7", "Vorlauf"}
                                 << noTime.arg("");
        QTest::newRow("a mark as a booked time")
            << finish << QStringList{"Taste", "7", "Vorlauf", "NiZ"} << noTime.arg("NiZ");
        QTest::newRow("a stop's time")
            << "Anhalten" << QStringList{"00.4x,00"} << noTime.arg("00.4x,00");
        QTest::newRow("an unknown source")
            << finish << QStringList{"Maus", "7", "Vorlauf", "00.40,00"}
            << "Journal: unbekannte Auslösung „Maus“";
        QTest::newRow("an unreadable uncertainty")
            << finish << QStringList{"Taste", "7", "Vorlauf", "00.40,00", "unsicher ± ms"}
            << "Journal: „unsicher ± ms“ ist keine Unsicherheit";
        QTest::newRow("an unknown tie rule") << "Berechnen" << QStringList{"alle", "gleich"}
                                             << "Journal: „gleich“ ist nicht „gleicher Platz“";
        QTest::newRow("a row not there")
            << "Satz löschen" << QStringList{"9"} << "Zeile 9 gibt es nicht";
        QTest::newRow("a row with a number")
            << "Satz löschen" << QStringList{"1"}
            << "Zeile 1 ist keine Zeile ohne Startnummer neben anderen";
    }

    void replayLeavesOutATornLine() {
        QFETCH(QString, event);
        QFETCH(QStringList, fields);
        QFETCH(QString, why);
        ProtocolState start{{kHeader, {"7", "Anna"}, {"9", "Ben"}}, {"7", "9"}, "", {}, false};
        QList<JournalLine> lines =
            protocolLines("Starterliste übernommen", start, QDateTime::currentDateTime(), 5);
        lines << entry(event, fields) << entry("Ziel", {"Taste", "9", "Vorlauf", "00.42,00"});
        QStringList skipped;
        const auto state = replayJournal(journal(lines), &skipped);
        QVERIFY(state);
        QCOMPARE(skipped, QStringList{QString("Journalzeile 8 („%1“): %2").arg(event, why)});
        QCOMPARE(state->rows.size(), 3);
        QCOMPARE(state->rows[1][4], QString());
        QCOMPARE(state->rows[2][4], QString("00.42,00"));
    }

    // A finish for a number no row carries is kept, in a row without number,
    // and said; a time whose cell is booked already goes there without a word.
    void replayNamesAFinishForANumberNoRowCarries() {
        ProtocolState start{{kHeader, {"7", "Anna"}}, {"7"}, "", {}, false};
        QList<JournalLine> lines =
            protocolLines("Starterliste übernommen", start, QDateTime::currentDateTime(), 5);
        lines << entry("Ziel", {"Taste", "8", "Vorlauf", "00.40,00"})
              << entry("Ziel", {"Taste", "7", "Vorlauf", "00.41,00"})
              << entry("Ziel", {"Taste", "7", "Vorlauf", "00.42,00"});
        const auto restored = restoredRace(journal(lines), "Journal.txt", "boot");
        QVERIFY(restored);
        QCOMPARE(restored->skipped, QStringList());
        QCOMPARE(restored->noted,
                 QStringList{"Journalzeile 7 („Ziel“): Startnummer 8 steht in keiner Zeile; die "
                             "Zeit 00.40,00 steht in einer Zeile ohne Startnummer"});
        const auto state = replayJournal(journal(lines));
        QVERIFY(state);
        QCOMPARE(state->rows.size(), 4);
        QCOMPARE(state->rows[1], (QStringList{"7", "Anna", "", "", "00.41,00", "", "", "", ""}));
        QCOMPARE(state->rows[2][0], QString());
        QCOMPARE(state->rows[2][4], QString("00.40,00"));
        QCOMPARE(state->rows[3][4], QString("00.42,00"));
    }

    // A journal copied through Windows ends its lines in "\r\n": read the same.
    void windowsLineEndingsReadAlike() {
        ProtocolState start{{kHeader, {"7", "Anna"}}, {"7"}, "", {}, false};
        QByteArray text = journal(protocolLines("x", start, QDateTime::currentDateTime(), 5));
        text += journal(
            {entry("Ziel", {"Taste", "7", "Vorlauf", "00.40,00"}), entry("Programm beendet")});
        // Changes the text in place. A "\r" left on the line would stick to its last field: the
        // time would read "00.40,00\r", and "ungespeichert\r" would not be known as the mark of an
        // unsaved end.
        text.replace("\n", "\r\n");
        const auto state = replayJournal(text);
        QVERIFY(state);
        QCOMPARE(state->rows[1][4], QString("00.40,00"));
        QCOMPARE(journalEnd(text), JournalEnd::Done);
        QCOMPARE(journalEnd(text.replace("Programm beendet", "Programm beendet\tungespeichert")),
                 JournalEnd::Unsaved);
    }

    // ---- the window

    void everyEventIsJournalled() {
        // Runs a whole session by keys and clicks and compares the complete list of events, so an
        // event too many fails the test just as a missing one does.
        startProgram();
        race();
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        QTest::keyClick(w->windowHandle(), Qt::Key_F9);
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        // Moves the test's clock, not real time, so the click does not fall within a double
        // click's time after the start.
        clock.advance(QApplication::doubleClickInterval()); // a false start meant as one
        part<QPushButton>(*w, "ResetBitBtn")->click();
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(0, 4);
        // Setting a cell to the text it already has leaves no line: in the expected list
        // "Fehlstart" is followed directly by "Gespeichert".
        type(0, 4, ""); // already empty: no event
        savedProtocol("zwischen.txt");
        // Clearing the protocol asks first, so the answer has to be ready before F10 is pressed.
        answerConfirmation(true);
        QTest::keyClick(w->windowHandle(), Qt::Key_F10);
        const QStringList events = journalEvents();
        // The number after "Protokoll vollständig" counts the rows: 2 for the header and the empty
        // entry row, 4 for the header and three starters. "Ersetzen|4|4|12" gives the time without
        // a number, booked in row 4, column 4 as 00.46,55, to number 12. Clearing keeps the title
        // and the start numbers.
        const QStringList expected = {"Protokoll|Programmstart",
                                      "Titel|Titul:",
                                      "Startnummern",
                                      "Protokoll vollständig|2",
                                      "Titel|Seifenkisten 2026",
                                      "Protokoll|Starterliste übernommen",
                                      "Titel|Seifenkisten 2026",
                                      "Startnummern|7|9|12",
                                      "Protokoll vollständig|4",
                                      "Starterliste geschlossen",
                                      "Lichtschranke|Start|frei",
                                      "Lichtschranke|Ziel|frei",
                                      "Start|Taste|eine Sitzung",
                                      "Startnummer gewählt|7",
                                      "Ziel|Taste|7|Vorlauf|00.45,12",
                                      "Start|Taste|eine Sitzung",
                                      "Startnummer gewählt|9",
                                      "Ziel|Taste|9|Vorlauf|00.47,01",
                                      "Start|Taste|eine Sitzung",
                                      "Ziel|Taste||Vorlauf|00.46,55",
                                      "Zelle|3|5||00.50,00",
                                      "Ersetzen|4|4|12",
                                      "Berechnen|alle",
                                      "Start|Taste|eine Sitzung",
                                      "Anhalten|00.00,00",
                                      "Start|Taste|eine Sitzung",
                                      "Fehlstart",
                                      "Gespeichert|" + dir.filePath("zwischen.txt"),
                                      "Protokoll|Protokoll gelöscht",
                                      "Titel|Seifenkisten 2026",
                                      "Startnummern|7|9|12",
                                      "Protokoll vollständig|2"};
        QCOMPARE(events, expected);
        // Each snapshot opens a file of its own: program start, starter list taken over, protocol
        // cleared. A restore therefore needs one file only.
        QCOMPARE(journalFiles().size(), 3);
        // Readable as a list of what happened: time of day, stamp, event.
        const QString first = QString::fromUtf8(fileBytes(journalFiles()[1]).split('\n')[0]);
        // The separators in the pattern are real tabs. The stamp is a plain number beside the time
        // of day.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\t\\d+\t"
                                    "Protokoll\tStarterliste übernommen$")
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
    }

    // A race whose last "Berechnen" shared a place comes back sharing it,
    // whatever the settings say at the next start, and again from the
    // journal the restored race begins.
    void restoreKeepsTheTieRule() {
        testSettings().setValue("Gleichstand", 1);
        startProgram();
        race();
        QCOMPARE(protocol().ties(), TieRule::SharedPlace);
        for (int restart = 0; restart < 2; ++restart) {
            crash();
            testSettings().setValue("Gleichstand", 0);
            answerConfirmation(true);
            startProgram();
            QCOMPARE(protocol().ties(), TieRule::SharedPlace);
        }
        QVERIFY(journalText().contains("\tGleichstand\tgleicher Platz\n"));
    }

    void restoreAfterAnAbnormalEndGivesTheSameProtocol() {
        startProgram();
        race();
        // Saving does not count as an end. The journal still lacks "Programm beendet", so the
        // question comes at the next start although the file was written.
        const QByteArray before = savedProtocol("vorher.txt");
        // Read now, because the box goes with the window in crash().
        const QStringList numbers = startNumbers();
        QVERIFY(before.contains("00.50,00"));
        crash();

        QString asked;
        answerConfirmation(true, &asked);
        startProgram();
        // The race named: title, day, participants, times and the time of its last change.
        const QString day = QDate::currentDate().toString("dd.MM.yyyy");
        // The helper returns text, buttons and icon joined by "|", hence the escaped bars at the
        // end. The time of the last change is matched by its form only, as it depends on when the
        // test runs.
        QVERIFY2(QRegularExpression("^Rennen „Seifenkisten 2026“ vom " + day +
                                    ", 3 Teilnehmer, 5 Zeiten, zuletzt \\d\\d:\\d\\d – "
                                    "wiederherstellen\\?\\|Ja\\|Nein\\|question$")
                     .match(asked)
                     .hasMatch(),
                 qPrintable(asked));
        // Compares the saved files byte by byte, which covers the cells, totals and places in one
        // go.
        QCOMPARE(savedProtocol("nachher.txt"), before);
        QCOMPARE(startNumbers(), numbers);
        QCOMPARE(part<QLineEdit>(*w, "Edit1")->text(), QString("Seifenkisten 2026"));
        QVERIFY(part<QPushButton>(*w, "StartBitBtn")->isEnabled());

        // Restored and killed again at once: the restored protocol is offered again.
        crash();
        // No event came between the restore and this second crash. The restore itself must
        // therefore leave a journal from which the protocol can be rebuilt.
        answerConfirmation(true);
        startProgram();
        QCOMPARE(savedProtocol("wieder.txt"), before);
    }

    // The race goes on where it stood: the run chosen, the locks, the car
    // picked and the car on the course, timed from its start before the crash.
    void restoreGivesTheRunStateBack() {
        startProgram();
        takeOver({{"7", "Anna Berg"}, {"9", "Ben Kurz"}});
        run("7", 45000);
        part<QRadioButton>(*w, "RadioButton3")->setChecked(true); // Lauf2
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);           // 9 starts
        clock.advance(20000);
        auto* numbers = part<QComboBox>(*w, "ComboBox2");
        numbers->setCurrentIndex(numbers->findText("9"));
        QTest::keyClick(w->windowHandle(), Qt::Key_F12); // finish barrier locked
        const RunState before = protocol().run();
        QVERIFY(before.carOnCourse());
        crash();

        answerConfirmation(true);
        startProgram();
        QCOMPARE(protocol().run(), before);
        QVERIFY(part<QRadioButton>(*w, "RadioButton3")->isChecked());
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->currentText(), QString("9"));
        QVERIFY(part<QToolButton>(*w, "LS2_2")->isVisibleTo(w.get())); // locked
        QVERIFY(part<QToolButton>(*w, "LS1_1")->isVisibleTo(w.get())); // free
        QVERIFY(part<QPushButton>(*w, "ZielBitBtn")->isEnabled());
        QCOMPARE(part<QStatusBar>(*w, "StatusBar1")->currentMessage(),
                 QString("Wiederhergestellt: 2 Teilnehmer, 1 Zeit, Lauf2, "
                         "ein Lauf unterwegs seit 00.20,00"));
        clock.advance(1234);
        w->tick();
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->text(),
                 QString("00.21,23")); // the clock runs on
        QTest::keyClick(w->windowHandle(), Qt::Key_F12);
        QTest::keyClick(w->windowHandle(), Qt::Key_F7);
        QCOMPARE(protocol().cell(6, 2), QString("00.21,23"));
    }

    // The title field's default names no race, and a car out there is said
    // with one car as with several: what the question names comes back.
    void restoreQuestionNamesTheRaceAsItIs() {
        startProgram();
        takeOver({{"7", "Anna Berg"}, {"9", "Ben Kurz"}});
        run("7", 45000);
        QTest::keyClick(w->windowHandle(), Qt::Key_F5); // 9 starts
        crash();

        QString asked;
        answerConfirmation(true, &asked);
        startProgram();
        const QString day = QDate::currentDate().toString("dd.MM.yyyy");
        QVERIFY2(QRegularExpression("^Rennen vom " + day +
                                    ", 2 Teilnehmer, 1 Zeit, 1 Fahrzeug auf der Strecke, "
                                    "zuletzt \\d\\d:\\d\\d – wiederherstellen\\?\\|Ja\\|Nein\\|"
                                    "question$")
                     .match(asked)
                     .hasMatch(),
                 qPrintable(asked));
        QVERIFY(protocol().run().carOnCourse());
    }

    // "Rennjournal öffnen…" names each journal by its race (the title field's
    // default is none) and each change by the participant it concerned, as
    // the undo menu named it.
    void chooserNamesChangesByParticipant() {
        startProgram();
        takeOver({{"7", "Anna Berg"}, {"12", "Cem Dal"}});
        run("7", 45123);
        type(Column::Run1, 2, "00.50,00");
        type(Column::Name, 1, "Anna Berg-Kurz");
        crash();
        answerConfirmation(false); // not restored
        startProgram();
        QStringList titles, steps;
        onModal(
            [&](QWidget* d) {
                auto* journals = d->findChild<QTreeWidget*>("Journals");
                auto* changes = d->findChild<QTreeWidget*>("Steps");
                for (int i = 0; i < journals->topLevelItemCount(); ++i) {
                    titles << journals->topLevelItem(i)->text(1);
                    journals->setCurrentItem(journals->topLevelItem(i));
                    for (int s = 0; s < changes->topLevelItemCount(); ++s)
                        steps << changes->topLevelItem(s)->text(1);
                }
                qobject_cast<QDialog*>(d)->reject();
            },
            &QDialog::staticMetaObject);
        part<QAction>(*w, "JournalItem")->trigger();
        QCOMPARE(titles, QStringList({""}));
        QCOMPARE(steps,
                 QStringList({"Ende des Journals", "Eingabe „Anna Berg-Kurz“ bei 7",
                              "Zeit 00.50,00 für 12 in Lauf1", "Zeit 00.45,12 für 7 in Vorlauf",
                              "Start", "Starterliste übernommen"}));
    }

    // Stamps of another start of the machine mean nothing: the run is lost, and said to be.
    void restoreAfterARestartLosesTheRunAndSaysSo() {
        startProgram();
        takeOver({{"12", "Cem Dal"}});
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        auto* numbers = part<QComboBox>(*w, "ComboBox2");
        numbers->setCurrentIndex(numbers->findText("12"));
        crash();

        clock.reboot("nach dem Neustart");
        QString said, asked;
        answerNotice(&said);
        answerConfirmation(true, &asked);
        startProgram();
        QVERIFY2(!asked.contains("Fahrzeug"), qPrintable(asked)); // it does not come back
        QTRY_COMPARE(said, QString("Der Lauf von Startnummer 12 war beim Absturz unterwegs; seine "
                                   "Zeit ist verloren. Bitte neu starten."));
        QVERIFY(!protocol().run().carOnCourse());
        QVERIFY(part<QPushButton>(*w, "StartBitBtn")->isEnabled());
        QVERIFY(!part<QPushButton>(*w, "ZielBitBtn")->isEnabled());
        QTest::keyClick(w->windowHandle(), Qt::Key_F7);
        QCOMPARE(protocol().rowCount(), 2); // nothing booked
    }

    // A race day's long journal comes back behind a progress bar, over the
    // painted window, and the question names what comes back.
    void longJournalRestoresBehindAProgressBar() {
        ProtocolState start{
            {kHeader, {"7", "Anna"}, {"9", "Ben"}}, {"7", "9"}, "Rennen", {}, false};
        QList<JournalLine> lines =
            protocolLines("Starterliste übernommen", start, QDateTime::currentDateTime(), 5);
        for (int i = 0; i < 500'000; ++i) // a name typed again and again
            lines << entry("Zelle", {"1", "1", i % 2 ? "Anna" : "Anne", i % 2 ? "Anne" : "Anna"});
        lines << entry("Ziel", {"Taste", "9", "Vorlauf", "00.42,00"});
        QVERIFY(QDir().mkpath(journalFolder()));
        writeBytes(journalFolder() + "/Journal 2026-05-01 10-00-00.000.txt", journal(lines));

        int shown = 0, windowPainted = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "JournalProgress" && top->isVisible()) {
                    ++shown;
                    windowPainted += w && w->isVisible();
                }
        });
        watch.start(20);
        QString asked;
        answerConfirmation(true, &asked);
        startProgram();
        QVERIFY(shown > 0);
        QCOMPARE(windowPainted, shown);
        QVERIFY2(asked.contains(", 2 Teilnehmer, 1 Zeit,"), qPrintable(asked));
        QCOMPARE(protocol().cell(1, 1), QString("Anne")); // typed last
        QCOMPARE(protocol().cell(4, 2), QString("00.42,00"));
    }

    // A journal with a bad event in the middle: everything around it comes
    // back, the event is named, and the barriers are watched in that session.
    void restoreSkipsABadEventAndWatchesTheBarriers() {
        ProtocolState start{
            {kHeader, {"7", "Anna"}, {"9", "Ben"}}, {"7", "9"}, "Rennen", {}, false};
        QList<JournalLine> lines =
            protocolLines("Starterliste übernommen", start, QDateTime::currentDateTime(), 5);
        lines << entry("Ziel", {"Taste", "7", "Vorlauf", "00.40,00"})
              << entry("Zelle", {"999", "4", "", "00.10,00"})
              << entry("Ziel", {"Taste", "9", "Vorlauf", "00.42,00"});
        QVERIFY(QDir().mkpath(journalFolder()));
        writeBytes(journalFolder() + "/Journal 2026-05-01 10-00-00.000.txt", journal(lines));

        QString said;
        answerNotice(&said);
        answerConfirmation(true);
        startProgram();
        QTRY_VERIFY(!said.isEmpty());
        QCOMPARE(said, QString("Das Journal enthält Ereignisse, die nicht zum Protokoll passen. "
                               "Sie wurden übersprungen, alles andere ist wiederhergestellt:\n"
                               "Journalzeile 9 („Zelle“): Zeile oder Spalte außerhalb des "
                               "Protokolls.")); // the error box's full stop
        QCOMPARE(protocol().cell(4, 1), QString("00.40,00"));
        QCOMPARE(protocol().cell(4, 2), QString("00.42,00"));
        QCOMPARE(part<QLabel>(*w, "barrierPort")->text(),
                 QString("Lichtschranken: keine Schnittstelle"));
    }

    void declinedRestoreStartsEmptyAndKeepsTheJournal() {
        startProgram();
        race();
        crash();
        // Taken after the crash and compared after the refusal: no file is deleted, and the empty
        // start adds none.
        const QStringList files = journalFiles();
        answerConfirmation(false);
        startProgram();
        QCOMPARE(protocol().rowCount(), 2);
        QCOMPARE(protocol().cell(0, 1), QString());
        QCOMPARE(journalFiles(), files);
        // The refusal was noted in the journal and closes it. No answer is set up for the next
        // start, since no question may come.
        crash(); // nothing happened since: nothing to offer
        startProgram();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void noQuestionAfterANormalEndWithAllSaved() {
        startProgram();
        race();
        savedProtocol("alles.txt");
        QString asked;
        // Quitting asks even when nothing is unsaved. Without this answer close() would wait for a
        // user.
        answerConfirmation(true, &asked);
        QVERIFY(w->close());
        QCOMPARE(asked, QString("Beenden?|Ja|Nein|question"));
        w.reset();
        startProgram();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(protocol().cell(0, 1), QString());
        // The normal end is on record, which is what kept the question away at the start above.
        QVERIFY(journalEvents().contains("Programm beendet"));
    }

    // Changes never saved: the quit question says so, and the next start offers them once.
    void unsavedNormalEndIsOfferedOnce() {
        startProgram();
        race();
        const QByteArray before = savedProtocol("zwischendurch.txt");
        // The save before does not cover this change, so the protocol counts as unsaved from here
        // on.
        type(6, 1, "00.51,00"); // a change after the save
        QString asked;
        answerConfirmation(true, &asked);
        QVERIFY(w->close());
        QCOMPARE(asked, QString("Das Protokoll ist nicht gespeichert. Beenden?|Ja|Nein|question"));
        w.reset();

        answerConfirmation(true, &asked);
        startProgram();
        QVERIFY2(asked.startsWith("Das letzte Protokoll wurde nicht gespeichert: Rennen "
                                  "„Seifenkisten 2026“ vom "),
                 qPrintable(asked));
        // The restored protocol holds the change made after the save, so it comes from the journal
        // and not from the saved file.
        QCOMPARE(protocol().cell(6, 1), QString("00.51,00"));
        // Restoring does not make the protocol saved.
        answerConfirmation(true); // still unsaved: asked again at the end
        QVERIFY(w->close());
        w.reset();

        answerConfirmation(false); // declined: not offered again
        startProgram();
        QCOMPARE(protocol().cell(0, 1), QString());
        // Goes without close(), like a crash. Even so the next start must not ask, because the
        // refusal has already settled the old journal.
        w.reset();
        startProgram();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(before.contains("00.50,00"));
    }

    void unwritableJournalIsSaidOnceAndTimingGoesOn() {
        // A file where the journal's folder should be (the folder is the system's
        // own on Windows, so the file takes its place rather than the folder moving).
        QDir(journalFolder()).removeRecursively();
        QDir().mkpath(QFileInfo(journalFolder()).path());
        writeBytes(journalFolder(), "eine Datei, wo der Ordner hin soll");
        const auto removeFile = qScopeGuard([] { QFile::remove(journalFolder()); });
        startProgram();
        QString said;
        answerNotice(&said);
        takeOver({{"7", "Anna Berg"}});
        QTRY_VERIFY(!said.isEmpty());
        QVERIFY2(said.startsWith("Das Rennjournal kann nicht geschrieben werden: "),
                 qPrintable(said));
        run("7", 41000);
        run("7", 42000);
        QTest::qWait(50);
        QCOMPARE(visibleNotices(), 0); // once
        QCOMPARE(protocol().cell(4, 1), QString("00.41,00"));
        QCOMPARE(protocol().cell(4, 2), QString("00.42,00")); // never overwritten
    }

    // The disk fills up under the open journal: the message names it in German.
    void fullDiskIsNamed() {
#ifdef Q_OS_LINUX
        startProgram();
        QString said;
        answerNotice(&said);
        takeOver({{ "7", "Anna Berg" }});
        // Every write to the open journal from now on fails as on a full disk.
        int swapped = 0;
        const QString folder = QFileInfo(journalFolder()).canonicalFilePath();
        for (const QFileInfo& fd :
             QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System)) {
            if (!fd.symLinkTarget().startsWith(folder + '/'))
                continue;
            const int full = ::open("/dev/full", O_WRONLY);
            swapped += ::dup2(full, fd.fileName().toInt()) >= 0;
            ::close(full);
        }
        QCOMPARE(swapped, 1);
        run("7", 41000);
        QTRY_VERIFY(!said.isEmpty());
        QVERIFY2(said.startsWith("Das Rennjournal kann nicht geschrieben werden: ") &&
                     said.contains("(Der Datenträger ist voll)"),
                 qPrintable(said));
        QCOMPARE(protocol().cell(4, 1), QString("00.41,00"));
#else
        QSKIP("the full disk is played by Linux's /dev/full");
#endif
    }

    // A full disk: the state row says so in red the whole time, the times
    // booked meanwhile are kept and written, each once and in their order,
    // once there is room again, so that a kill then loses none of them.
    void fullDiskKeepsTheTimesUntilThereIsRoom() {
        startProgram();
        QString said;
        answerNotice(&said);
        takeOver({{"7", "Anna Berg"}, {"9", "Ben Kurz"}, {"12", "Cem Dal"}, {"14", "Dora Eck"}});
        auto* state = part<QLabel>(*w, "journalState");
        QVERIFY(!state->isVisible());
        const QString path = journalFiles().last();
        if (!limitFileSize(QFileInfo(path).size()))
            QSKIP("no limit of a file's size here (Windows)");
        auto unlimit = qScopeGuard([] { unlimitFileSize(); });
        const QStringList numbers{"7", "9", "12", "14"};
        for (int i = 0; i < numbers.size(); ++i) {
            run(numbers[i], 41000 + 1000 * i);
            QVERIFY(state->isVisible());
        }
        QVERIFY2(state->text().startsWith("Journal kann nicht geschrieben werden: ") &&
                     state->text().contains(QFileInfo(path).fileName()),
                 qPrintable(state->text()));
        QCOMPARE(state->palette().color(QPalette::WindowText), QColor(200, 0, 0));
        QTRY_VERIFY(!said.isEmpty()); // said once, beside the table
        QTest::qWait(1500);           // the journal tried again meanwhile
        QVERIFY(state->isVisible());
        QCOMPARE(visibleNotices(), 0);
        unlimit.dismiss();
        unlimitFileSize();
        QTRY_VERIFY(!state->isVisible()); // written again without another event
        QStringList finishes;
        for (const QString& event : journalEvents())
            if (event.startsWith("Ziel|"))
                finishes << event.section('|', 2, 2);
        QCOMPARE(finishes, numbers);
        crash();
        answerConfirmation(true);
        startProgram();
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(protocol().cell(4, i + 1), QString("00.%1,00").arg(41 + i));
    }

    // What is typed into a cell and not yet confirmed counts for Σ.
    void typedCellCountsForTotals() {
        startProgram();
        takeOver({{"7", "Anna Berg"}});
        run("7", 40000); // Σ is there after a finish
        auto* grid = part<StringGrid>(*w, "StringGrid1");
        type(5, 1, "00.41,00");
        w->activateWindow();
        // The editor takes part in keyboard focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        grid->setFocus();
        grid->setCurrentCell(6, 1);
        grid->edit(grid->currentIndex());
        // The open editor is a child of the grid's viewport, and the grid gives no direct access
        // to it.
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, "00.42,00");
        // click() does not move the focus as a mouse would, so the editor is still open. The
        // program itself has to take over its text before adding up.
        part<QPushButton>(*w, "BitBtn2")->click();
        QCOMPARE(protocol().cell(6, 1), QString("00.42,00"));
        // 41 s and 42 s make 01.23,00. The Vorlauf of 40 s does not count, because both runs have
        // a time.
        QCOMPARE(protocol().cell(7, 1), QString("01.23,00"));
        QVERIFY(journalEvents().contains("Zelle|1|6||00.42,00"));
    }
};

TALFIX_TEST_MAIN(TestJournal)
#include "test_journal.moc"
