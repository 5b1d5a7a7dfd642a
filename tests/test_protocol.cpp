/*
 * Checks how the race protocol is ranked, written to and read from its text file, and handled
 * through the main window. The first tests call the ranking and file functions directly on rows
 * built by small helpers. The later ones open a main window, put a protocol into it as a recorded
 * event, work it by keys, buttons and actions, and compare the race, the widgets or the bytes on
 * disk. Dialogs are modal, so their answers are set up before the action that raises them. The
 * tests share one temporary directory, and a window lives for one test run only.
 */
#include "FileSizeLimit.h"
#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "platform/AppError.h"
#include "platform/StringGrid.h"
#include "protocol/ProtocolFile.h"
#include "protocol/Ranking.h"
#include "protocol/StartNumberDialog.h"
#include "starters/StarterListWindow.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>

namespace {

using Rows = QList<QStringList>;

// A protocol row: start number, the three runs, total and place; name,
// class and club are there to show they travel with the row.
QStringList row(const QString& no, const QString& pre, const QString& run1, const QString& run2,
                const QString& total = "", const QString& place = "") {
    // The name is built from the number, so a row with an empty number is named just "Name". The
    // order of the cells is that of the grid: 4 is Vorlauf, 5 Lauf1, 6 Lauf2, 7 the total and 8
    // the place.
    return {no, "Name" + no, "K", "Verein", pre, run1, run2, total, place};
}

// The protocol as text with these data rows under the header, every row nine cells.
Rows withHeader(const Rows& rows) {
    // The header becomes row 0. Each row is copied by value so that short ones can be padded with
    // empty cells; cells beyond the ninth would be kept.
    Rows out{protocolHeader()};
    for (QStringList r : rows) {
        while (r.size() < 9)
            r << QString();
        out << r;
    }
    return out;
}

// Start number, total and place of every data row, in grid order.
QStringList results(const QList<ProtocolRow>& rows) {
    // Joins the three cells with "|", so number 1 with a total of 01.32,00 in first place reads
    // "1|01.32,00|1", and a row with none of the three reads "||".
    QStringList out;
    for (const ProtocolRow& r : rows)
        out << r.startNumber + "|" + r.total.text() + "|" + r.place;
    return out;
}

// A line of the text file, padded by hand: each text over its field of blanks.
QByteArray line(const QList<QByteArray>& texts) {
    // The fields start at 0, 5, 35, 42, 67, 77, 87, 97 and 107 and end at 117. The widths are
    // repeated here by hand so that the expected bytes do not come from the code under test. A
    // text must not be longer than its field, or the fields after it shift. With fewer than nine
    // texts the line ends after the last one given, which makes the short lines some tests need.
    const int widths[9] = {5, 30, 7, 25, 10, 10, 10, 10, 10};
    QByteArray out;
    for (int i = 0; i < texts.size(); ++i)
        out += texts[i] + QByteArray(widths[i] - texts[i].size(), ' ');
    return out + "\r\n";
}

// Built at start-up by line(), whose widths are local to it, so no other global has to be ready
// first.
const QByteArray kHeaderLine = line({"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf",
                                     "Lauf1", "Lauf2", "Ges.-Zeit", "Platz"});

} // namespace

// The members are destroyed in reverse order, so the window goes before the clock it was opened
// with. Because the directory is shared by the tests, each test writes under its own file name,
// "gibtsnicht.txt" and "fehlt.txt" must never be created, and no other test may write a name that
// begins with "alt", as the failed save lists that pattern.
class TestProtocol : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<MainWindow> w;

    // Needs openWindow() first, since it dereferences the window. Row 0 of the race is the header,
    // so data rows count from 1.
    const Race& protocol() { return w->race(); }

    // The protocol of these rows, as an opened file gives it.
    void fill(const Rows& rows, const QStringList& numbers = {}) {
        // Takes data rows without a header, as the header is passed separately. The numbers are
        // the participants the window offers, and they are given apart from the rows, so a row may
        // carry a number that is not listed.
        w->recorder().record(RaceEvents::NewProtocol{NewProtocolKind::Opened,
                                                     "Protokoll geöffnet: Test", protocolHeader(),
                                                     protocolRows(rows), numbers, ""});
    }

    void edit(int column, int row, const QString& text) {
        // The event carries the old text beside the new one, so it has to be read from the cell
        // before the change. The event takes the row first, while this helper and cell() take the
        // column first.
        w->recorder().record(RaceEvents::EditCell{row, column, protocol().cell(column, row), text});
    }

    // Must come before fill(), edit(), replace() and protocol(), which reach through the window.
    void openWindow() { w = openMainWindow(clock); }

    // "Ersetzen" with the dialog answered: `typed` and "OK" (`how` "ok"), or
    // cancelled by "Abbrechen", Esc or its close box with `typed` in the box.
    void replace(const char* typed, const QString& how = "ok") {
        // The handler is set up before the action is triggered, because the dialog is modal and
        // trigger() comes back only once it has closed. The text is typed in before the way out is
        // chosen, so a cancelled dialog still holds a number that could be written by mistake.
        onModal([typed, how](QWidget* d) {
            auto* f2 = qobject_cast<StartNumberDialog*>(d);
            QVERIFY(f2);
            part<QComboBox>(*f2, "ComboBox1")->setEditText(typed);
            if (how == "ok")
                part<QPushButton>(*f2, "Button1")->click();
            else if (how == "Abbrechen")
                part<QPushButton>(*f2, "Button2")->click();
            else if (how == "Esc")
                QTest::keyClick(f2, Qt::Key_Escape);
            else
                f2->close();
        });
        part<QAction>(*w, "N21")->trigger();
    }

private slots:
    // Qt Test calls this after each test function and after each of its data rows, so no window or
    // recorded event carries over into the next run.
    void cleanup() { w.reset(); }

    // ---- totals and places

    void timeTexts_data() {
        // Minutes count 6000 hundredths and seconds 100: 12.60,99 is 72000 + 6000 + 99 = 78099,
        // and 119.59,98 is 714000 + 5900 + 98 = 719998.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hundredths");
        QTest::newRow("zero") << "00.00,00" << 0;
        QTest::newRow("run") << "00.45,12" << 4512;
        QTest::newRow("substitute") << "12.60,99" << 78099;
        QTest::newRow("two runs") << "01.32,00" << 9200;
        QTest::newRow("three minute digits") << "119.59,98" << 719998;
    }
    void timeTexts() {
        QFETCH(QString, text);
        QFETCH(int, hundredths);
        // A run time has eight characters. The nine of 119.59,98 can only come about as a total,
        // so that text is checked for writing and not for reading.
        if (text.size() == 8)
            QCOMPARE(timeHundredths(text), hundredths);
        // The substitute is left out in this direction because its 60 seconds carry over into a
        // minute when written, so 78099 does not give the same text back.
        if (text != "12.60,99")
            QCOMPARE(totalText(hundredths), text);
    }

    void computing_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("expected");
        // The pre-run fills one missing run, and the substitute 12.60,99 fills what is still
        // missing. Row 2 has only its pre-run: 5000 + 78099 = 83099, which is 13.50,99. Row 3 has
        // nothing: twice 78099 is 156198, which is 26.01,98.
        QTest::newRow("worked figures")
            << Rows{row("1", "", "00.45,12", "00.46,88"), row("2", "00.50,00", "", ""),
                    row("3", "", "", ""), row("4", "", "00.40,00", "")}
            << 4 << QStringList{"1|01.32,00|1", "4|13.40,99|2", "2|13.50,99|3", "3|26.01,98|4"};
        // Row 1 has both runs, so its unreadable pre-run is never converted and raises no error.
        // Row 2 needs its pre-run: 10 + 45 seconds give 55.
        QTest::newRow("pre-run ignored when both runs are there")
            << Rows{row("1", "kaputt", "00.40,00", "00.40,00"),
                    row("2", "00.10,00", "00.45,00", "")}
            << 2 << QStringList{"2|00.55,00|1", "1|01.20,00|2"};
        // Numbers 6 and 5 both total 01.30,00. They stay in their given order, not in that of
        // their numbers, and get separate places 2 and 3 instead of sharing one.
        QTest::newRow("equal totals keep their order")
            << Rows{row("6", "", "00.40,00", "00.50,00"), row("5", "", "00.50,00", "00.40,00"),
                    row("9", "", "00.10,00", "00.10,00")}
            << 3 << QStringList{"9|00.20,00|1", "6|01.30,00|2", "5|01.30,00|3"};
        // Twice 359999 hundredths is 719998, which needs a third minute digit.
        QTest::newRow("100 minutes and more")
            << Rows{row("1", "", "59.59,99", "59.59,99")} << 1 << QStringList{"1|119.59,98|1"};
        // The two rows of number 7 come first and third by time. Both show the later place 3, so
        // number 8 leads the list with place 2 and place 1 is not shown. Between the rows of
        // number 7 the faster one stays in front.
        QTest::newRow("same start number twice: the later place")
            << Rows{row("7", "", "00.10,00", "00.10,00"), row("8", "", "00.20,00", "00.20,00"),
                    row("7", "", "00.30,00", "00.30,00")}
            << 3 << QStringList{"8|00.40,00|2", "7|00.20,00|3", "7|01.00,00|3"};
        // The numbers are compared by value, yet the cells keep the text as typed, including zeros
        // and the plus sign.
        QTest::newRow("start numbers with leading zeros")
            << Rows{row("007", "", "00.50,00", "00.50,00"), row("012", "", "00.20,00", "00.20,00"),
                    row("+3", "", "00.30,00", "00.30,00")}
            << 3 << QStringList{"012|00.40,00|1", "+3|01.00,00|2", "007|01.40,00|3"};
        // 7 and 007 have the same value, so they count as one start number and both take place 2.
        QTest::newRow("same number written two ways: the later place")
            << Rows{row("7", "", "00.10,00", "00.10,00"), row("007", "", "00.30,00", "00.30,00")}
            << 2 << QStringList{"7|00.20,00|2", "007|01.00,00|2"};
        // The count of participants is 2, so the third row is neither computed nor moved, and its
        // old total and place remain although it holds a pre-run time.
        QTest::newRow("unassigned rows below stay")
            << Rows{row("1", "", "00.50,00", "00.50,00"), row("2", "", "00.20,00", "00.20,00"),
                    row("", "00.33,00", "", "", "alt", "x")}
            << 2 << QStringList{"2|00.40,00|1", "1|01.40,00|2", "|alt|x"};
        // With a count of 0 even a row that has a number and a time keeps its old total and place.
        QTest::newRow("no participants: nothing changes")
            << Rows{row("1", "", "00.50,00", "", "alt", "9")} << 0 << QStringList{"1|alt|9"};
        // The total is computed from two substitutes, but the old place 4 stays, as there is no
        // number to match a place to. With several rows the same gap is an error, as
        // conversionErrors() shows.
        QTest::newRow("one row without start number")
            << Rows{row("", "", "", "", "", "4")} << 1 << QStringList{"|26.01,98|4"};
        // The count may exceed the rows; only the rows that exist are computed.
        QTest::newRow("more numbers than rows")
            << Rows{row("3", "", "00.10,00", "00.10,00")} << 5 << QStringList{"3|00.20,00|1"};
        // A mark in a timed run takes the row out of the places: its total shows
        // the weightiest mark, and it follows everyone placed, by mark and start
        // number. A marked pre-run only cannot stand in for a missing run.
        const Rows two{row("1", "", "00.40,00", "00.40,00"), row("3", "", "00.50,00", "00.50,00")};
        // Number 2 would be the fastest with 00.20,00 if its pre-run could replace the marked run.
        // It must end up last instead, with the mark as its total and an empty place, while the
        // other two take places 1 and 2 without a gap.
        for (const QString mark : {"NaS", "NiZ", "Disq."}) {
            QTest::addRow("%s in Lauf1", qPrintable(mark))
                << Rows{row("2", "00.10,00", mark, "00.10,00")} + two << 3
                << QStringList{"1|01.20,00|1", "3|01.40,00|2", "2|" + mark + "|"};
            QTest::addRow("%s in Lauf2", qPrintable(mark))
                << Rows{row("2", "00.10,00", "00.10,00", mark)} + two << 3
                << QStringList{"1|01.20,00|1", "3|01.40,00|2", "2|" + mark + "|"};
        }
        // The weight falls from Disq. over NiZ to NaS, whichever run holds the mark. NaS beside
        // Disq. gives Disq., and NiZ beside NaS gives NiZ.
        QTest::newRow("several marks: the weightiest")
            << Rows{row("4", "", "NaS", "Disq."), row("5", "", "NiZ", "NaS"),
                    row("6", "", "NaS", "NaS")}
            << 3 << QStringList{"4|Disq.|", "5|NiZ|", "6|NaS|"};
        // Among equal marks the number decides by value: 2 comes before 12, which a comparison of
        // texts would turn round. Number 4 has a valid Lauf1, but one mark is enough to lose the
        // place.
        QTest::newRow("marked rows by mark, then start number")
            << Rows{row("12", "", "NaS", ""), row("2", "", "", "NaS"), row("9", "", "Disq.", ""),
                    row("4", "", "00.40,00", "NiZ"), row("7", "", "00.40,00", "00.40,00")}
            << 5 << QStringList{"7|01.20,00|1", "9|Disq.|", "4|NiZ|", "2|NaS|", "12|NaS|"};
        // Taking the marked row out from between two equal totals must not swap them or leave a
        // gap: 1 and 3 get places 1 and 2.
        QTest::newRow("equal totals around a mark")
            << Rows{row("1", "", "00.40,00", "00.50,00"), row("2", "", "Disq.", "00.10,00"),
                    row("3", "", "00.50,00", "00.40,00")}
            << 3 << QStringList{"1|01.30,00|1", "3|01.30,00|2", "2|Disq.|"};
        // Row 1 falls back on the substitute: 4000 + 78099 = 82099, which is 13.40,99. Row 2 has
        // an unmarked pre-run that does stand in, 30 + 40 seconds. Row 3 has both runs, so the
        // mark in its pre-run has no effect.
        QTest::newRow("a marked pre-run does not stand in")
            << Rows{row("1", "NaS", "00.40,00", ""), row("2", "00.30,00", "", "00.40,00"),
                    row("3", "NiZ", "00.30,00", "00.30,00")}
            << 3 << QStringList{"3|01.00,00|1", "2|01.10,00|2", "1|13.40,99|3"};
        // Lauf2 is missing, so the pre-run would have to be read, but the mark in Lauf1 settles
        // the row before that.
        QTest::newRow("a mark in an unreadable row's place is no error")
            << Rows{row("1", "kaputt", "NaS", "")} << 1 << QStringList{"1|NaS|"};
        // The marked row moves to the end of the two participants, not to the end of the grid. Row
        // 8 lies below them and keeps its old total in spite of its mark.
        QTest::newRow("rows below the participants stay")
            << Rows{row("1", "", "NiZ", ""), row("2", "", "00.10,00", "00.10,00"),
                    row("8", "", "Disq.", "", "alt", "5")}
            << 2 << QStringList{"2|00.20,00|1", "1|NiZ|", "8|alt|5"};
    }
    void computing() {
        QFETCH(Rows, rows);
        QFETCH(int, n);
        QFETCH(QStringList, expected);
        // computePlaces() works on the list in place, filling in totals and places and reordering
        // the rows.
        QList<ProtocolRow> t = protocolRows(rows);
        computePlaces(t, n);
        QCOMPARE(results(t), expected);
        for (const ProtocolRow& r : t) { // the runs travel with their row, untouched
            // The start number alone does not identify a row, since one case has number 7 twice,
            // so both runs are matched too. This relies on marks in the data being spelled in
            // their German form, because the rows hold them that way.
            const QStringList original = *std::find_if(rows.begin(), rows.end(), [&](auto& x) {
                return x[0] == r.startNumber && x[5] == r.run1.text() && x[6] == r.run2.text();
            });
            // Compares the first seven cells, number to Lauf2. Total and place are left out, as
            // they are meant to change.
            QCOMPARE(r.texts().mid(0, 7), original.mid(0, 7));
        }
        // The second pass starts from rows already sorted and filled in, so it shows that old
        // totals and places do not feed into the result and that ties hold their order.
        const QStringList once = results(t);
        computePlaces(t, n);
        QCOMPARE(results(t), once); // computing again changes nothing
    }

    // Marks typed in English or in any case show in their German form; other
    // texts stay as typed.
    void markSpellings_data() {
        // The whole text has to be a mark once the blanks around it are dropped, so "DN" and
        // "NaSe" stay as they are.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nas") << "nas"
                             << "NaS";
        QTest::newRow("DNS") << "DNS"
                             << "NaS";
        QTest::newRow("dnf") << "dnf"
                             << "NiZ";
        QTest::newRow("NIZ") << "NIZ"
                             << "NiZ";
        QTest::newRow("Dsq") << "Dsq"
                             << "Disq.";
        QTest::newRow("disq") << "disq"
                              << "Disq.";
        QTest::newRow("DISQ.") << "DISQ."
                               << "Disq.";
        QTest::newRow("with blanks") << " DNF "
                                     << "NiZ";
        QTest::newRow("no mark") << "DN"
                                 << "DN";
        QTest::newRow("a word with a mark in it") << "NaSe"
                                                  << "NaSe";
    }
    void markSpellings() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ProtocolRow r;
        // The pre-run takes marks just as the timed runs do, so the same typed text is tried in
        // the three columns of one row.
        for (int column : {int(Column::PreRun), int(Column::Run1), int(Column::Run2)}) {
            r.setText(column, typed);
            QCOMPARE(r.text(column), shown);
        }
    }

    // A text "Berechnen" cannot read is named with its row, and nothing is
    // written: no total, no place, no row moved.
    void conversionErrors_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("run time") << Rows{row("1", "", "00.10,00", "00.10,00"),
                                          row("2", "", "00.4x,00", "00.10,00")}
                                  << "Zeile 2: Lauf1 „00.4x,00“ ist keine Zeit";
        // The minutes need two digits: "0.45,12" has seven characters and is refused, not read as
        // 45.12 seconds.
        QTest::newRow("short run time") << Rows{row("1", "", "0.45,12", "00.10,00")}
                                        << "Zeile 1: Lauf1 „0.45,12“ ist keine Zeit";
        // The row named in the message counts data rows from 1, without the header. Number 2 has
        // no times at all, which is no error, so the message goes to row 3.
        QTest::newRow("start number as a formula")
            << Rows{row("1", "", "00.10,00", "00.10,00"), row("2", "", "", ""),
                    row("=A2+1", "", "00.10,00", "00.10,00")}
            << "Zeile 3: Startnummer „=A2+1“ ist keine Zahl";
        // The total of the third row can be computed; the error comes only when the rows are put
        // in order and its empty number has no place. By then the first two rows have their
        // results, which must not be written either.
        QTest::newRow("row without place while ordering")
            << Rows{row("1", "", "00.50,00", "00.50,00"), row("2", "", "00.10,00", "00.10,00"),
                    row("", "", "", "")}
            << "Zeile 3: kein Platz für Startnummer „“";
    }
    void conversionErrors() {
        QFETCH(Rows, rows);
        QFETCH(QString, message);
        QList<ProtocolRow> t = protocolRows(rows);
        try {
            computePlaces(t, int(rows.size()));
            // Reached only if no error was thrown; it records the failure and leaves the test.
            QFAIL("computed");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), message);
        }
        // Compares whole rows in their order, so a total already filled in for an earlier row or a
        // moved row would show.
        QCOMPARE(t, protocolRows(rows));
    }

    // ---- the protocol text file

    void fileIsWrittenByTheLineLayout() {
        // The second row has a name and a class that are too long for their fields of 30 and 7
        // characters, so both must come out cut.
        const Rows t = withHeader({{"7", "Müller, Anna", "A", "SC Talheim", "00.50,00", "00.45,12",
                                    "00.46,88", "01.32,00", "1"},
                                   {"12345", "Überlang und noch viel länger als dreißig",
                                    "Klasse12", "", "", "", "", "", ""}});
        // The umlauts are written as single bytes of the Windows code page. "\xdc" stands in a
        // literal of its own because the "be" after it would otherwise be read as further
        // hexadecimal digits. The cut name is exactly 30 characters and ends in a blank.
        const QByteArray expected = kHeaderLine +
                                    line({"7", "M\xfcller, Anna", "A", "SC Talheim", "00.50,00",
                                          "00.45,12", "00.46,88", "01.32,00", "1"}) +
                                    line({"12345",
                                          "\xdc"
                                          "berlang und noch viel l\xe4nger ",
                                          "Klasse1", "", "", "", "", "", ""});
        QCOMPARE(protocolTextBytes(t), expected);
        // "StNr." fills its five characters, so no blank parts it from the name. The file can
        // therefore only be read by position.
        QVERIFY(expected.startsWith("StNr.Name, Vorname")); // the first field runs into the next
        // The nine widths add up to 117, after which the line end follows.
        QCOMPARE(expected.indexOf("\r\n"), 117);
    }

    // The file stays as it is (the code page's '?', each text cut at its
    // field); what it lost is named once, each text once, quoted, as names hold commas.
    void fileLossesAreNamed_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("said");
        // The euro sign is in Windows-1252 though not in Latin-1, and "Klasse1" fills its seven
        // characters exactly, so neither counts as a loss.
        QTest::newRow("nothing lost")
            << withHeader({{"1", "Müller, Anna", "Klasse1", "SC Öhringen € 1923", "00.45,12"}})
            << "";
        // Four rows are affected, but the first two hold the same text, so three names are
        // counted. The club is looked at as well as the name.
        QTest::newRow("characters")
            << withHeader({{"1", "Nowak, Łukasz"},
                           {"2", "Nowak, Łukasz"},
                           {"3", "Li, 漢"},
                           {"4", "Öz", "", "Club 😀"}})
            << "3 Namen enthalten Zeichen, die die Protokolldatei nicht fassen kann: "
               "„Nowak, Łukasz“, „Li, 漢“, „Club 😀“";
        // The first name takes 31 UTF-16 units but only 30 characters, so it fits its field and is
        // named for its character alone. "Junioren" stands in the name field here and fits.
        QTest::newRow("one cut, a character beyond the BMP counted once")
            << withHeader({{"1", QString(29, 'x') + "😀"}, {"2", "Junioren"}})
            << "1 Name enthält Zeichen, die die Protokolldatei nicht fassen kann: „" +
                   QString(29, 'x') + "😀“";
        // "Junioren" is now the class, where eight characters exceed the field of seven. The
        // sentence on characters comes before the one on length, even though the long name is in
        // an earlier row.
        QTest::newRow("both")
            << withHeader({{"1", "Wolfeschlegelsteinhausenbergerdorff, Hubert", "Junioren"},
                           {"2", "Đoković", "A"}})
            << "1 Name enthält Zeichen, die die Protokolldatei nicht fassen kann: „Đoković“. "
               "2 Namen sind für die Protokolldatei zu lang und wurden gekürzt: "
               "„Wolfeschlegelsteinhausenbergerdorff, Hubert“, „Junioren“";
        // Seven different texts are more than the message lists: it quotes three and counts the
        // other four.
        Rows many;
        for (int i = 1; i <= 7; ++i)
            many << QStringList{QString::number(i), QString("Ł%1").arg(i)};
        QTest::newRow("many")
            << withHeader(many)
            << "7 Namen enthalten Zeichen, die die Protokolldatei nicht fassen kann: "
               "„Ł1“, „Ł2“, „Ł3“ und 4 weitere";
    }
    void fileLossesAreNamed() {
        QFETCH(Rows, rows);
        QFETCH(QString, said);
        QCOMPARE(protocolTextLosses(rows), said);
    }

    // Saved with Ctrl+S: the file as always, and the status bar names what it lost.
    void savingSaysWhatTheFileCannotKeep() {
        openWindow();
        // withHeader() pads the rows to nine cells; mid(1) then drops the header again, because
        // fill() passes its own.
        fill(
            withHeader({{"1", "Nowak, Łukasz", "A", "SC", "00.45,12"}, {"2", "Anna", "A"}}).mid(1));
        const QString path = dir.filePath("verlust.txt");
        answerFileDialog(path);
        QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        // The byte for the unknown letter is "?", so the name keeps its length and the fields
        // after it keep their positions.
        QCOMPARE(fileBytes(path),
                 kHeaderLine + line({"1", "Nowak, ?ukasz", "A", "SC", "00.45,12", "", "", "", ""}) +
                     line({"2", "Anna", "A", "", "", "", "", "", ""}));
        QCOMPARE(part<QStatusBar>(*w, "StatusBar1")->currentMessage(),
                 QString("1 Name enthält Zeichen, die die Protokolldatei nicht fassen kann: "
                         "„Nowak, Łukasz“"));

        // Clears the first message, so the check after the second save cannot meet it again.
        part<QStatusBar>(*w, "StatusBar1")->clearMessage();
        edit(1, 1, "Nowak, Lukasz");
        // Saves over the same path, and the answer has to be set up anew for the second dialog.
        answerFileDialog(path);
        QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(fileBytes(path).contains("Nowak, Lukasz"));
        const QString after = part<QStatusBar>(*w, "StatusBar1")->currentMessage();
        QVERIFY2(!after.contains("fassen") && !after.contains("gekürzt"), qPrintable(after));
    }

    void fileIsReadByPositions() {
        // The header texts differ from the usual ones to show that they are taken from the file.
        // The blanks around number and name are there to tell leading from trailing ones. The
        // third line puts its place at position 107 with a single character, so its last field is
        // cut short.
        const QByteArray bytes =
            line({"Nr", "Teilnehmer", "Kl.", "Club", "V", "L1", "L2", "Summe", "Rang"}) +
            line({" 7", "M\xfcller, Anna  ", "A", "SC", "00.50,00", "", "", "", ""}) +
            QByteArray(107, ' ').replace(0, 5, "12345") + "3\r\n" // 108 characters
            + "1    Kurz\n"                                       // shorter than 67, LF only
            + QByteArray(117, 'x') + "yyyy";                      // longer, no line end
        const Rows rows = parseProtocolText(bytes);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], QStringList({"Nr", "Teilnehmer", "Kl.", "Club", "V", "L1", "L2", "Summe",
                                       "Rang"}));
        // Trailing blanks are padding and go, while the leading blank of " 7" is part of the text
        // and stays.
        QCOMPARE(rows[1].mid(0, 5), QStringList({" 7", "Müller, Anna", "A", "SC", "00.50,00"}));
        QCOMPARE(rows[2].size(), 9);
        QCOMPARE(rows[2][0], QString("12345"));
        QCOMPARE(rows[2][8], QString("3"));
        // A line shorter than 67 characters, where Vorlauf begins, gives only its first four
        // fields; those past its end are empty.
        QCOMPARE(rows[3], QStringList({"1", "Kurz", "", ""}));
        // The first 117 characters fill nine fields, and the four left over become a field of
        // their own.
        QCOMPARE(rows[4].size(), 10); // the tenth field is past the grid and ignored by the loader
        QCOMPARE(rows[4][8], QString("xxxxxxxxxx"));
    }

    void loadingKeepsCellsWithoutField() {
        const QString path = dir.filePath("kurz.txt");
        // The line has nine characters and therefore gives four fields only.
        writeBytes(path, "Nr   Name\r\n");
        const Rows t = readProtocolText(path, protocolHeader());
        // A file with nothing but a header still gives a data row.
        QCOMPARE(t.size(), 2); // a header and one empty data row
        // The four fields read replace the header passed in, with class and club becoming empty;
        // the five columns without a field keep their given texts.
        QCOMPARE(t[0], QStringList({"Nr", "Name", "", "", "Vorlauf", "Lauf1", "Lauf2", "Ges.-Zeit",
                                    "Platz"}));
        QCOMPARE(t[1], QStringList(9, QString()));
    }

    void missingFileIsReported() {
        try {
            readProtocolText(dir.filePath("gibtsnicht.txt"), protocolHeader());
            QFAIL("loaded");
        } catch (const AppError& e) {
            QVERIFY2(e.message().startsWith("Datei nicht gefunden"), qPrintable(e.message()));
        }
    }

    void failedSaveLeavesTheOldFile() {
        const QString path = dir.filePath("alt.txt");
        const QByteArray old = kHeaderLine + line({"1", "Alt"});
        writeBytes(path, old);
        Rows many;
        // 200 rows of 119 bytes each are 23800 bytes, far beyond the limit of 4096, so the write
        // must fail midway.
        for (int i = 0; i < 200; ++i)
            many << row(QString::number(i), "", "00.10,00", "00.10,00");
        const Rows t = withHeader(many);
        // A disk that fills up midway: files may grow to 4 KiB only.
        if (!limitFileSize(4096))
            QSKIP("this system cannot limit the size of a file");
        QString message;
        try {
            saveProtocolText(path, t);
        } catch (const AppError& e) {
            message = e.message();
        }
        // The limit has to go before the first comparison, because a failed comparison leaves the
        // function and the limit would then hold for the tests after it.
        unlimitFileSize();
        // Said as the runtime says it, with the system's reason in German.
        QCOMPARE(message, QString("Datenträger voll: %1 (Die Datei ist zu groß)").arg(path));
        // The old file must be there byte for byte, and the listing after it shows that no partial
        // file under a similar name is left beside it.
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList({"alt*"}, QDir::Files), QStringList{"alt.txt"});
    }

    // ---- the window

    // The folder and name a file dialog offers, answered with "Abbrechen".
    static QStringList offered(MainWindow& w, Qt::Key key) {
        // The list is filled by the handler while keyClick() is still running, so it is complete
        // when returned. The handler is tied to QFileDialog because Ctrl+O raises a question
        // before its file dialog. Qt Test does not run this helper as a test, although it stands
        // among the slots, since it takes parameters.
        QStringList seen;
        onModal(
            [&](QWidget* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                seen << dialog->directory().absolutePath()
                     << dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                dialog->reject();
            },
            &QFileDialog::staticMetaObject);
        QTest::keyClick(w.windowHandle(), key, Qt::ControlModifier);
        return seen;
    }

    // The dialogs start in Documents/Talfix, made when missing, and propose a
    // name with the race's title and the day; then in the folder used last.
    void fileDialogsStartInTheDocumentsAndProposeAName() {
        openWindow();
        // The colon cannot stand in a Windows file name, and the proposed names below lack it.
        part<QLineEdit>(*w, "Edit1")->setText("Seifenkisten: Talheim 2026");
        fill({row("1", "00.50,00", "", "", "", "")});
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Talfix";
        // Removes the folder first, so that the application has to make it before the dialog can
        // start there.
        QDir(documents).removeRecursively();
        const QString day = QDate::currentDate().toString("yyyy-MM-dd");
        QCOMPARE(
            offered(*w, Qt::Key_S),
            QStringList({documents, "Zeitenprotokoll Seifenkisten Talheim 2026 " + day + ".txt"}));
        QCOMPARE(
            offered(*w, Qt::Key_E),
            QStringList({documents, "Zeitenprotokoll Seifenkisten Talheim 2026 " + day + ".html"}));
        // A completed save makes its folder the one used last, and the dialog for opening must
        // start there too.
        answerFileDialog(dir.filePath("anderswo.txt"));
        QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        answerConfirmation(false); // "Protokoll wird gelöscht!": the opening goes on
        // Only the folder is compared, as the name offered for opening is not settled here. If no
        // file dialog came up, value(0) gives an empty text and the comparison fails.
        QCOMPARE(offered(*w, Qt::Key_O).value(0), QDir(dir.path()).absolutePath());
    }

    void savedProtocolOpensAsBefore() {
        openWindow();
        // The middle row has a time but no number, so it must survive the file without becoming a
        // participant.
        fill({row("1", "00.50,00", "00.45,12", "00.46,88", "01.32,00", "1"),
              row("", "", "00.33,00", ""), row("2", "", "", "")});
        const Rows before = protocol().texts();
        const QString path = dir.filePath("protokoll.txt");
        answerFileDialog(path);
        QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fileBytes(path).left(kHeaderLine.size()), kHeaderLine);

        // Empties the protocol, so the comparison after opening cannot succeed on rows that were
        // never replaced.
        fill({});
        answerFileDialog(path);
        answerConfirmation(false); // "Protokoll wird gelöscht!": the opening goes on
        QTest::keyClick(w->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(protocol().texts(), before);
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->count(), 2); // the unassigned row has no number
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->itemText(1), QString("2"));
        // Opening fills the list of numbers but selects none of them.
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->currentIndex(), -1);
        // The casts give the list one element type, as push buttons and tool buttons are mixed.
        // With a protocol opened these controls have to be usable.
        for (QWidget* c :
             {(QWidget*)part<QPushButton>(*w, "StartBitBtn"),
              (QWidget*)part<QPushButton>(*w, "BitBtn2"), (QWidget*)part<QToolButton>(*w, "SaveSB"),
              (QWidget*)part<QToolButton>(*w, "MSWordSB"),
              (QWidget*)part<QToolButton>(*w, "MSExcelSB"),
              (QWidget*)part<QToolButton>(*w, "WebSB"),
              (QWidget*)part<QToolButton>(*w, "ZeroBitBtn"),
              (QWidget*)part<QToolButton>(*w, "OptionSB")})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    }

    // The starter list's window is made when it is first opened: the
    // participants of a protocol opened before reach it all the same.
    void participantsOpenedBeforeReachTheStarterList() {
        openWindow();
        const QString path = dir.filePath("teilnehmer.txt");
        // The second line ends after the name, so class and club of number 7 have to arrive empty.
        writeBytes(path, kHeaderLine + line({"4", "Neu", "A", "RSV"}) + line({"7", "Alt"}));
        QVERIFY(!w->findChild<StarterListWindow*>()); // not made at the start
        answerFileDialog(path);
        answerConfirmation(false); // "Protokoll wird gelöscht!": the opening goes on
        QTest::keyClick(w->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        // starterList() is asked for only now, after the file was opened, so the window has to
        // pick up participants it was not there to receive.
        const auto* list =
            qobject_cast<StringTable*>(part<StringGrid>(w->starterList(), "StringGrid1")->model());
        // Leaves out the header and the last row of the list, so rows 1 and 2 are the ones
        // compared.
        QCOMPARE(list->dataRows(1, list->rows() - 2),
                 QList<QStringList>({{"4", "Neu", "A", "RSV"}, {"7", "Alt", "", ""}}));
    }

    void openingAsksToClearFirstButOpensEitherWay() {
        openWindow();
        const QString path = dir.filePath("anderes.txt");
        writeBytes(path, kHeaderLine + line({"4", "Neu"}));
        // The window has to be ready before a run can be started; start and finish then leave a
        // time that the opening would replace.
        makeReady(*w);
        w->desk().start(RunSource::Button);
        w->desk().finish(RunSource::Button); // a time: the reset button is on
        const Rows before = protocol().texts();
        QString asked;
        // The answer to the file dialog is set up inside this handler, before the click, because
        // the file dialog follows once the question has closed. "Abbrechen" turns down the
        // clearing, not the opening.
        onModal([&](QWidget* d) {
            auto* f3 = qobject_cast<ConfirmDialog*>(d);
            asked = part<QLabel>(*f3, "Label1")->text();
            answerFileDialog(path);
            part<QPushButton>(*f3, "Button2")->click(); // "Abbrechen"
        });
        QTest::keyClick(w->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(asked, QString("Protokoll wird gelöscht!"));
        // The count includes the header, so one data row was read.
        QCOMPARE(protocol().rowCount(), 2);
        QCOMPARE(protocol().cell(1, 1), QString("Neu"));
        // The time replaced is not lost: Ctrl+Z takes the opening back.
        QTest::keyClick(w->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(protocol().texts(), before);
    }

    // A file that cannot be read is said, and the protocol shown stays as it was.
    void openingAMissingFileChangesNothing() {
        openWindow();
        // Starts with a time and one participant, so that a change to the rows, to the list of
        // numbers or to the save button would be noticed.
        fill({row("1", "", "00.45,12", "")}, {"1"});
        const Rows before = protocol().texts();
        answerConfirmation(false); // "Protokoll wird gelöscht!": keep it
        answerFileDialog(dir.filePath("fehlt.txt"));
        QString said;
        // The text is written into the variable while click() is still running, so it can be
        // checked right after it.
        answerErrorBox(&said);
        part<QToolButton>(*w, "OpenSB")->click();
        QVERIFY2(said.startsWith("Datei nicht gefunden"), qPrintable(said));
        QCOMPARE(protocol().texts(), before);
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->count(), 1);
        QVERIFY(part<QToolButton>(*w, "SaveSB")->isEnabled());
    }

    void berechnenRanksTheParticipants() {
        openWindow();
        // The unassigned row lies below the two participants. It keeps its place at the end and
        // gets no total, although it holds a time.
        fill({row("1", "", "00.50,00", "00.50,00"), row("2", "", "00.20,00", "00.20,00"),
              row("", "", "00.33,00", "")},
             {"1", "2"});
        part<QPushButton>(*w, "BitBtn2")->click();
        QCOMPARE(results(protocol().rows()), QStringList({"2|00.40,00|1", "1|01.40,00|2", "||"}));
    }

    void deletingRows_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("left");
        // The grid keeps at least one data row under its header, even an unassigned one.
        QTest::newRow("one data row stays") << Rows{row("", "", "", "")} << 1 << QStringList{"||"};
        QTest::newRow("a row with a number stays")
            << Rows{row("1", "", "", ""), row("", "", "", "")} << 1 << QStringList{"1||", "||"};
        // The total "x" marks the row that has to go, since results() does not show names; it must
        // be missing from what is left.
        QTest::newRow("an unassigned row goes, the rest moves up")
            << Rows{row("1", "", "", ""), row("", "", "", "", "x"), row("2", "", "", "")} << 2
            << QStringList{"1||", "2||"};
        QTest::newRow("the last row goes")
            << Rows{row("1", "", "", ""), row("", "", "", "", "x")} << 2 << QStringList{"1||"};
    }
    void deletingRows() {
        QFETCH(Rows, rows);
        QFETCH(int, current);
        QFETCH(QStringList, left);
        openWindow();
        fill(rows);
        // The column comes first and the row second. The action works on the current row, so it
        // must be set before the trigger.
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(5, current);
        part<QAction>(*w, "N11")->trigger();
        QCOMPARE(results(protocol().rows()), left);
    }

    void replacing() {
        openWindow();
        // Number 1 has two rows, the first with a time and the second without. Row 4 is the
        // unassigned one whose time is to be copied.
        fill({row("1", "", "00.40,00", ""), row("2", "", "", ""), row("1", "", "", ""),
              row("", "", "00.41,50", "")},
             {"1", "2", "1"});
        // Reads Lauf1 of each data row afresh at every call, so one list shows both what was
        // written and what was left alone.
        auto run1 = [this] {
            QStringList l;
            for (int r = 1; r < protocol().rowCount(); ++r)
                l << protocol().cell(5, r);
            return l;
        };
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(5, 1); // a row with a number: nothing
        replace("2");
        QCOMPARE(run1(), QStringList({"00.40,00", "", "", "00.41,50"}));

        // From here the current row is the unassigned one, which is the source of the copy. An
        // empty number and an unknown one change nothing.
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(5, 4);
        replace("");
        QCOMPARE(run1(), QStringList({"00.40,00", "", "", "00.41,50"}));
        replace("99"); // nobody has it
        QCOMPARE(run1(), QStringList({"00.40,00", "", "", "00.41,50"}));
        // A time booked there is not put over without a question; "Nein" keeps it.
        QString asked;
        // The question names the old time, the number, the column and the new time; after them
        // come the buttons and the kind of box.
        answerConfirmation(false, &asked);
        replace("1");
        QCOMPARE(asked, QString("Zeit 00.40,00 von 1 in Lauf1 durch 00.41,50 ersetzen?|Ja|Nein|"
                                "question"));
        QCOMPARE(run1(), QStringList({"00.40,00", "", "", "00.41,50"}));
        answerConfirmation(true);
        replace("1"); // both rows of number 1
        // One answer covers both rows of the number. The time is copied, not moved, so row 4 still
        // holds it.
        QCOMPARE(run1(), QStringList({"00.41,50", "", "00.41,50", "00.41,50"}));

        // Cancelled, however: nothing is written, not even to the number chosen before.
        edit(5, 4, "00.39,00");
        // Number 2 has no time yet, so a write to it would raise no question and would show in the
        // list at once.
        for (const QString how : {"Abbrechen", "Esc", "close box"}) {
            replace("2", how);
            QCOMPARE(run1(), QStringList({"00.41,50", "", "00.41,50", "00.39,00"}));
        }

        QString offered;
        QStringList listed;
        onModal([&](QWidget* d) {
            auto* f2 = qobject_cast<StartNumberDialog*>(d);
            // The box offers "1", the number last confirmed with OK; the "2" typed into the
            // cancelled dialogs was not kept.
            offered = part<QComboBox>(*f2, "ComboBox1")->currentText();
            for (int i = 0; i < part<QComboBox>(*f2, "ComboBox1")->count(); ++i)
                listed << part<QComboBox>(*f2, "ComboBox1")->itemText(i);
            part<QPushButton>(*f2, "Button1")->click();
        });
        part<StringGrid>(*w, "StringGrid1")
            ->setCurrentCell(1, 4); // a column that is no run: copied all the same
        part<QAction>(*w, "N21")->trigger();
        QCOMPARE(offered, QString("1"));
        QCOMPARE(listed, QStringList({"1", "2", "1"}));
        // The name of row 4 is "Name", since it has no number, and it has replaced "Name1" in row
        // 1.
        QCOMPARE(protocol().cell(1, 1), QString("Name"));
        // A late entrant typed into the last row is offered; a row without number is not.
        edit(0, 4, "7");
        listed.clear();
        // The dialog opens even though the current row now has a number. It is rejected, as only
        // its list matters here.
        onModal([&](QWidget* d) {
            auto* box = part<QComboBox>(*d, "ComboBox1");
            for (int i = 0; i < box->count(); ++i)
                listed << box->itemText(i);
            qobject_cast<QDialog*>(d)->reject();
        });
        part<QAction>(*w, "N21")->trigger();
        QCOMPARE(listed, QStringList({"1", "2", "1", "7"}));

        fill({row("", "", "00.20,00", "")}); // one data row: nothing
        replace("1");
        QCOMPARE(protocol().rowCount(), 2);
    }

    // A number kept from the last use: one Return presses OK.
    void keptNumberNeedsOneReturn() {
        openWindow();
        fill({row("1", "", "", ""), row("2", "", "", ""), row("12", "", "", ""),
              row("", "", "00.20,00", "")},
             {"1", "2", "12"});
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(5, 4);
        // Confirms number 2 once, so that the dialog keeps it for the next use.
        replace("2");
        QCOMPARE(protocol().cell(5, 2), QString("00.20,00"));
        // A different time makes the second copy distinguishable from the first.
        edit(5, 4, "00.21,00");
        int returns = 0;
        onModal(
            [&](QWidget* d) {
                QCOMPARE(part<QComboBox>(*d, "ComboBox1")->currentText(), QString("2"));
                // Presses Return until the dialog is gone, at most three times, and counts the
                // presses. A dialog that needs a second Return to close therefore shows up as a
                // wrong count.
                for (; returns < 3 && d->isVisible(); ++returns) {
                    // The dialog's focus widget: under load the dialog may not be
                    // the active window yet, and then the application has none.
                    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
                    // Lets the effect of the key take place before the loop looks whether the
                    // dialog is still visible.
                    QCoreApplication::processEvents();
                }
            },
            &StartNumberDialog::staticMetaObject);
        answerConfirmation(true); // over the time booked before
        part<QAction>(*w, "N21")->trigger();
        QCOMPARE(returns, 1);
        QCOMPARE(protocol().cell(5, 2), QString("00.21,00"));
    }

    // Whatever a cell is given, it holds one line, and every field of the file
    // keeps its place: line breaks and tabs become blanks, a character outside
    // the Basic Multilingual Plane counts once.
    void cellsStayOneLineAndFieldsKeepTheirPlace() {
        // Uses a race without a window, so the rule is shown to hold in the race itself for both
        // events, a new protocol and an edited cell.
        Race t;
        t.apply(RaceEvents::NewProtocol{
            NewProtocolKind::Opened,
            "",
            protocolHeader(),
            protocolRows(
                {{"7", "Anna\nBerg", "A\tB", QString::fromUtf8("SC 🚀 Tal\r\n"), "00.45,12"},
                 {"8", QString::fromUtf8("Ünal 😀")}}),
            {},
            ""});
        // U+2028 is Unicode's line separator, a line break that is neither CR nor LF. The row was
        // given only two cells, so the old text of the class is empty.
        t.apply(RaceEvents::EditCell{2, 2, "", "x\u2028y"});
        QCOMPARE(t.cell(1, 1), QString("Anna Berg"));
        QCOMPARE(t.cell(2, 1), QString("A B"));
        QCOMPARE(t.cell(2, 2), QString("x y"));
        const QString path = dir.filePath("eine-zeile.txt");
        saveProtocolText(path, t.texts());
        const QList<QByteArray> lines = fileBytes(path).split('\n');
        QCOMPARE(lines.size(), 4);                             // three lines and the end
        QCOMPARE(lines[1].mid(67, 8), QByteArray("00.45,12")); // Vorlauf where it belongs
        // The club starts at 5 + 30 + 7 = 42. The rocket takes two UTF-16 units but becomes one
        // "?"; two would push Vorlauf off position 67. The blanks left by the line break at the
        // end merge with the padding.
        QCOMPARE(lines[1].mid(42, 25), QByteArray("SC ? Tal").leftJustified(25, ' '));
        const Rows back = readProtocolText(path, protocolHeader());
        QCOMPARE(back.size(), 3);
        QCOMPARE(back[1][4], QString("00.45,12"));
        // The substituted character is what the file holds, so the emoji does not come back, while
        // the umlaut does.
        QCOMPARE(back[2][1], QString::fromUtf8("Ünal ?"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included after it.
TALFIX_TEST_MAIN(TestProtocol)
#include "test_protocol.moc"
