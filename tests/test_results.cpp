#include "PdfText.h"
#include "TiedRace.h"
#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "platform/AppError.h"
#include "protocol/Standings.h"
#include "results/CertificatesPdf.h"
#include "results/ResultList.h"
#include "results/ResultListPdf.h"
#include "results/Scoreboard.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A race of 30 in three classes (A, B, none) after two runs, with one of each mark.
QList<ProtocolRow> race30() {
    QList<QStringList> rows;
    for (int i = 1; i <= 30; ++i) {
        const QString cls = i % 3 == 0 ? "" : i % 3 == 1 ? "A" : "B";
        const QString t1 = QString("00.%1,%2").arg(30 + i % 17).arg(i, 2, 10, QChar('0'));
        rows << QStringList{QString::number(i), QString("Fahrer %1").arg(i), cls, "RSV", "", t1,
                            "00.40,00"};
    }
    rows[3][5] = "NaS";   // 4, class A
    rows[6][6] = "dnf";   // 7, class A
    rows[9][5] = "Disq."; // 10, class A
    return protocolRows(rows);
}

QStringList describe(const QList<QList<ResultLine>>& pages) {
    QStringList out;
    for (const auto& page : pages) {
        QStringList lines;
        for (const ResultLine& l : page)
            lines << (l.heading.isEmpty() ? l.entry.startNumber : "[" + l.heading + "]");
        out << lines.join(" ");
    }
    return out;
}

// The certificates' pages: "3:3" for Cleo Chor's "3. Platz".
QString certifiedPlaces(const QString& path) {
    const QStringList names{"Anna Alt", "Ben Bau", "Cleo Chor", "Dora Dorn", "Emil Eck"};
    QStringList places;
    for (int page = 1; page <= pdfPages(path); ++page) {
        const QString text = pdfPageText(path, page);
        const auto place = QRegularExpression("(\\d+)\\. Platz").match(text);
        for (int i = 0; i < names.size(); ++i)
            if (text.contains(names[i]))
                places << QString::number(i + 1) + ":" + place.captured(1);
    }
    places.sort();
    return places.join(' ');
}

} // namespace

class TestResults : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // One block per class in the protocol's order, places within the class,
    // the marked at the end of their block.
    void resultListBlocks() {
        const Standings r = standingsOf(race30(), "Kistenrennen", false, "");
        QCOMPARE(r.classes.size(), 3);
        QCOMPARE(classHeading(r.classes[0].name), QString("Klasse A"));
        QCOMPARE(classHeading(r.classes[2].name), QString("ohne Klasse"));
        const QList<Standing>& a = r.classes[0].entries;
        QCOMPARE(a.size(), 10);
        QStringList tail;
        for (const Standing& e : a.mid(7))
            tail << e.startNumber + ":" + e.place + ":" + e.total;
        QCOMPARE(tail, QStringList({"10::Disq.", "7::NiZ", "4::NaS"}));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(a[i].place, QString::number(i + 1)); // totals all differ here
        QCOMPARE(resultListCells(a[0]).size(), resultListHeader().size());
    }

    // A heading never ends a page; a block going on repeats its heading.
    void resultPagesBreak_data() {
        QTest::addColumn<int>("linesPerPage");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("all on one page") << 30 << QStringList{"[A] 1 2 3 4 5 [B] 6 7"};
        QTest::newRow("block goes on")
            << 6 << QStringList{"[A] 1 2 3", "[A (Fortsetzung)] 4 5", "[B] 6 7"};
        QTest::newRow("heading would end the page") << 9 << QStringList{"[A] 1 2 3 4 5", "[B] 6 7"};
        QTest::newRow("too few lines still shows everyone")
            << 1 << QStringList{"[A] 1",
                                "[A (Fortsetzung)] 2",
                                "[A (Fortsetzung)] 3",
                                "[A (Fortsetzung)] 4",
                                "[A (Fortsetzung)] 5",
                                "[B] 6",
                                "[B (Fortsetzung)] 7"};
    }
    void resultPagesBreak() {
        QFETCH(int, linesPerPage);
        QFETCH(QStringList, pages);
        const auto entries = [](std::initializer_list<const char*> numbers) {
            QList<Standing> out;
            for (const char* n : numbers) {
                Standing e;
                e.startNumber = n;
                out << e;
            }
            return out;
        };
        const QList<ClassStandings> classes{{"A", entries({"1", "2", "3", "4", "5"})},
                                            {"B", entries({"6", "7"})}};
        QStringList shown = describe(resultPages(classes, linesPerPage));
        shown.replaceInStrings("Klasse ", "");
        QCOMPARE(shown, pages);
    }

    // The PDF read back: every participant once, blocks, marks, page numbers.
    void resultListPdf() {
        SKIP_WITHOUT_PDF_TOOLS();
        const QString path = dir.filePath("liste.pdf");
        const Standings r = standingsOf(race30(), "Kistenrennen Talheim", false, "");
        writeResultListPdf(path, r.title, r.classes, QDate(2026, 12, 16));
        QCOMPARE(pdfPages(path), 1);
        const QString text = pdfPageText(path, 1);
        for (const char* s : {"Kistenrennen Talheim", "Ergebnisliste", "16.12.2026", "Klasse A",
                              "Klasse B", "ohne Klasse", "Seite 1 von 1", "Disq.", "NiZ", "NaS"})
            QVERIFY2(text.contains(s), s);
        for (int i = 1; i <= 30; ++i)
            QCOMPARE(text.count(QRegularExpression(QString("Fahrer %1\\b").arg(i))), 1);
        QVERIFY(text.indexOf("Klasse A") < text.indexOf("Klasse B"));
        QVERIFY(text.indexOf("Klasse B") < text.indexOf("ohne Klasse"));
    }

    void resultListPdfOverPages() {
        SKIP_WITHOUT_PDF_TOOLS();
        QList<QStringList> rows;
        for (int i = 1; i <= 200; ++i)
            rows << QStringList{QString::number(i),
                                QString("Fahrer %1").arg(i),
                                QString("K%1").arg(i % 4),
                                "",
                                "",
                                "00.40,00",
                                "00.41,00"};
        const Standings r = standingsOf(protocolRows(rows), "Rennen", false, "");
        const QString path = dir.filePath("lang.pdf");
        writeResultListPdf(path, r.title, r.classes, QDate(2026, 12, 16));
        const int pages = pdfPages(path);
        QVERIFY(pages >= 5);
        int names = 0;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfPageText(path, p);
            QVERIFY(text.contains(QString("Seite %1 von %2").arg(p).arg(pages)));
            QVERIFY(text.contains("Rennen"));
            names += int(text.count("Fahrer "));
        }
        QCOMPARE(names, 200);
    }

    // Places 1 to n of every class, ties included; one page each.
    void certificates() {
        SKIP_WITHOUT_PDF_TOOLS();
        QList<QStringList> rows{
            {"1", "Anna Alt", "A", "SC", "", "00.40,00", "00.40,00"},
            {"2", "Ben Bau", "A", "RV", "", "00.41,00", "00.41,00"},
            {"3", "Cleo Chor", "A", "SC", "", "00.41,00", "00.41,00"}, // ties with 2
            {"4", "Dora Dorn", "A", "SC", "", "00.50,00", "00.50,00"},
            {"5", "Emil Eck", "B", "TV", "", "NaS", ""},
            {"6", "Finn Fuchs", "B", "TV", "", "00.45,00", "00.45,00"},
        };
        const auto winners = [&](TieRule ties) {
            const Standings r = standingsOf(protocolRows(rows), "Kistenrennen", false, "", ties);
            QStringList who;
            for (const Standing& e : certificateEntries(r.classes, 3))
                who << e.startNumber + ":" + e.place;
            return who;
        };
        // By row order Cleo is third; sharing the place, Dora is fourth. Emil is marked.
        QCOMPARE(winners(TieRule::RowOrder), QStringList({"1:1", "2:2", "3:3", "6:1"}));
        QCOMPARE(winners(TieRule::SharedPlace), QStringList({"1:1", "2:2", "3:2", "6:1"}));
        const Standings r =
            standingsOf(protocolRows(rows), "Kistenrennen", false, "", TieRule::SharedPlace);
        const QList<Standing> three = certificateEntries(r.classes, 3);
        QCOMPARE(certificateEntries(r.classes, 1).size(), 2);

        const QString path = dir.filePath("urkunden.pdf");
        writeCertificatesPdf(path, "Kistenrennen", three, QDate(2026, 12, 16));
        QCOMPARE(pdfPages(path), 4);
        const QString third = pdfPageText(path, 3);
        for (const char* s : {"Kistenrennen", "Urkunde", "Cleo Chor", "SC", "Klasse A", "2. Platz",
                              "Gesamtzeit 01.22,00", "16.12.2026", "Unterschrift"})
            QVERIFY2(third.contains(s), s);
        QVERIFY(pdfPageText(path, 4).contains("Finn Fuchs"));
        // A long title in smaller type, whole.
        const QString title = "Seifenkisten-Rennen Talheim 2026 & Co <Großer Preis der Gemeinde>";
        writeCertificatesPdf(path, title, three, QDate(2026, 12, 16));
        QVERIFY2(pdfPageText(path, 1).simplified().contains(title),
                 qPrintable(pdfPageText(path, 1)));

        try {
            writeCertificatesPdf(dir.filePath("leer.pdf"), "Kistenrennen", {}, QDate());
            QFAIL("written");
        } catch (const AppError& e) {
            QVERIFY(e.message().contains("Berechnen"));
        }
        QVERIFY(!QFile::exists(dir.filePath("leer.pdf")));
    }

    // Names as phones type them: an emoji is drawn (not a gap), one that no font
    // draws in outlines is a visible "\uFFFD", and a soft hyphen draws nothing.
    void emojiAndSoftHyphens_data() {
        QTest::addColumn<bool>("certificates");
        QTest::newRow("result list") << false;
        QTest::newRow("certificates") << true;
    }
    void emojiAndSoftHyphens() {
        SKIP_WITHOUT_PDF_TOOLS();
        QFETCH(bool, certificates);
        const QList<QStringList> rows{
            {"1", "Ali \U0001F3CE Renner", "A", "Kisten\u00ADbauer", "", "00.40,00", "00.40,00"},
            {"2", "Zoe \U0001F970 Zorn", "A", "SC \u26BD Talheim", "", "00.41,00", "00.41,00"},
            {"3", "Max Zero\u200Bbreit", "A", "", "", "00.42,00", "00.42,00"},
        };
        const Standings r =
            standingsOf(protocolRows(rows), "Kistenrennen \U0001F3C1 Ziel", false, "");
        const QString path = dir.filePath("zeichen.pdf");
        if (certificates)
            writeCertificatesPdf(path, r.title, certificateEntries(r.classes, 3),
                                 QDate(2026, 12, 16));
        else
            writeResultListPdf(path, r.title, r.classes, QDate(2026, 12, 16));
        QString text;
        for (int page = 1; page <= pdfPages(path); ++page)
            text += pdfPageText(path, page);
        QVERIFY2(text.contains("Kistenbauer"), qPrintable(text));
        QVERIFY(text.contains("Zerobreit"));
        // Qt's PDF writer names no character beyond 0xFFFF to a reader (its
        // glyph is there, see the ink below); those within it it names.
        QVERIFY2(text.contains("SC \u26BD Talheim"), qPrintable(text));
        // Newer than every font here: replaced, not lost.
        QVERIFY(text.contains("Zoe \uFFFD Zorn"));
        for (const auto& [before, after] :
             {std::pair{"Ali", "Renner"}, std::pair{"Zoe", "Zorn"},
              std::pair{"Kistenrennen", "Ziel"}, std::pair{"SC", "Talheim"}}) {
            const int ink = inkBetween(path, before, after);
            QVERIFY2(ink > 30, qPrintable(QString("%1 … %2: %3").arg(before, after).arg(ink)));
        }
    }

    // A file that cannot be written is an error naming it, and leaves nothing.
    void pdfNotWritable() {
        const QString path = dir.filePath("fehlt/liste.pdf");
        try {
            writeResultListPdf(path, "x", {}, QDate(2026, 12, 16));
            QFAIL("written");
        } catch (const AppError& e) {
            QVERIFY(e.message().contains("liste.pdf"));
        }
        QVERIFY(!QFile::exists(path));
    }

    // A tie for third in the protocol, the result list, the certificates and
    // on the scoreboard: placed by the rule of the last "Berechnen", whatever
    // "Gleichstand" was set to since.
    void tiesFollowTheLastCompute() {
        SKIP_WITHOUT_PDF_TOOLS();
        OpenedFiles opened;
        ManualClock clock;
        auto w = openMainWindow(clock);
        timeTieForThird(*w, clock);
        QTest::keyClick(w->windowHandle(), Qt::Key_F8);
        auto* board = w->findChild<Scoreboard*>("Scoreboard");
        const QRegularExpression listLine("(?m)^ *(\\d+) +(\\d+) +\\S+ \\S+ ");
        const QRegularExpression boardLine("(?m)^(\\d+)\\. +(\\d+) ");
        const auto shownBy = [&](TieRule ties) {
            const QString places = placesBy(ties);
            QCOMPARE(gridPlaces(*w), places);
            QCOMPARE(placesIn(board->findChild<QLabel*>("ScoreTop")->text(), boardLine), places);
            QCOMPARE(board->findChild<QLabel*>("ScoreResult")->text(),
                     QString("Zeit 00.42,00   ·   Platz %1 in der Klasse")
                         .arg(ties == TieRule::SharedPlace ? 3 : 4));
            QTest::keyClick(w->windowHandle(), Qt::Key_L, Qt::ControlModifier);
            const QString list = opened.next();
            QVERIFY2(list.contains("Ergebnisliste"), qPrintable(list));
            QCOMPARE(placesIn(pdfPageText(list, 1), listLine), places);
            QTest::keyClick(w->windowHandle(), Qt::Key_U, Qt::ControlModifier);
            const QString certificates = opened.next();
            QVERIFY2(certificates.contains("Urkunden"), qPrintable(certificates));
            // A tie for third: two certificates for third place, or one.
            QCOMPARE(certifiedPlaces(certificates), ties == TieRule::SharedPlace
                                                        ? QString("1:1 2:2 3:3 4:3")
                                                        : QString("1:1 2:2 3:3"));
            QFile::remove(list);
            QFile::remove(certificates);
        };
        pressCompute(*w);
        shownBy(TieRule::RowOrder);
        if (QTest::currentTestFailed())
            return;
        throughBothRules(*w, TieRule::RowOrder, shownBy);
    }

    // A protocol file does not name its rule: opened, its places show it
    // where two equal totals were placed, else the race keeps its own.
    void anOpenedProtocolPlacesAsItsPlacesShow() {
        SKIP_WITHOUT_PDF_TOOLS();
        OpenedFiles opened;
        ManualClock clock;
        auto w = openMainWindow(clock);
        // The file saved, once it is opened; empty when not.
        const auto save = [&](const QString& name) {
            const QString path = dir.filePath(name);
            answerFileDialog(path);
            QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
            return opened.next() == path ? path : QString();
        };
        const auto open = [&](const QString& path) {
            answerFileDialog(path);
            answerConfirmation(false); // "Protokoll wird gelöscht!": the opening goes on
            QTest::keyClick(w->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        };
        const auto certified = [&] {
            QTest::keyClick(w->windowHandle(), Qt::Key_U, Qt::ControlModifier);
            const QString certificates = opened.next();
            const QString places = certifiedPlaces(certificates);
            QFile::remove(certificates);
            return places;
        };
        timeTieForThird(*w, clock);
        const QString uncomputed = save("ohne-plaetze.txt");
        chooseTies(*w, TieRule::SharedPlace);
        pressCompute(*w);
        const QString shared = save("gleicher-platz.txt");
        QVERIFY(!uncomputed.isEmpty() && !shared.isEmpty());
        chooseTies(*w, TieRule::RowOrder);
        pressCompute(*w);
        QCOMPARE(certified(), QString("1:1 2:2 3:3"));

        open(shared);
        QCOMPARE(gridPlaces(*w), placesBy(TieRule::SharedPlace));
        QCOMPARE(w->race().ties(), TieRule::SharedPlace);
        QCOMPARE(certified(), QString("1:1 2:2 3:3 4:3"));
        open(uncomputed); // no places: the rule stays until the next "Berechnen"
        QCOMPARE(gridPlaces(*w), QString("1: 2: 3: 4: 5:"));
        QCOMPARE(w->race().ties(), TieRule::SharedPlace);
        QCOMPARE(certified(), QString("1:1 2:2 3:3 4:3"));
        pressCompute(*w);
        QCOMPARE(gridPlaces(*w), placesBy(TieRule::RowOrder));
        QCOMPARE(certified(), QString("1:1 2:2 3:3"));
    }

    // The board after bookings: the last finisher, the place in the class,
    // the best of the class; the timing table keeps the keyboard.
    void scoreboardFollowsBookings() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        makeReady(*w);
        QList<QStringList> rows;
        for (const ProtocolRow& r : race30())
            rows << r.texts();
        for (QStringList& r : rows)
            r[6].clear(); // run 2 still to go
        setProtocol(*w, rows, startNumbersOf(race30()));
        w->recorder().record(RaceEvents::ChooseRun{Run::Run2});
        QTest::keyClick(w->windowHandle(), Qt::Key_F8);
        auto* board = w->findChild<Scoreboard*>("Scoreboard");
        QVERIFY(board && board->isVisible());
        QVERIFY(board->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(board->windowFlags() & Qt::WindowDoesNotAcceptFocus);

        const auto book = [&](const QString& number, qint64 ms) {
            w->desk().start(RunSource::Button);
            clock.advance(ms);
            auto* box = part<QComboBox>(*w, "ComboBox2");
            box->setCurrentIndex(box->findText(number));
            w->desk().finish(RunSource::Button);
        };
        const auto label = [&](const char* name) {
            return board->findChild<QLabel*>(name)->text();
        };
        QCOMPARE(label("ScoreTitle"), QString()); // the default title names no race
        book("2", 20'000); // class B: 00.32,02 + 00.20,00 = 00.52,02, first of B
        QCOMPARE(label("ScoreFinisher"), QString("2  Fahrer 2  –  Klasse B"));
        QCOMPARE(label("ScoreResult"), QString("Zeit 00.20,00   ·   Platz 1 in der Klasse"));
        // Who has one run yet counts the missing one, as "Berechnen" does.
        const auto top = [&] { return label("ScoreTop").simplified(); };
        QVERIFY(top().startsWith("1. 2 Fahrer 2 00.52,02 2. 17 Fahrer 17 13.31,16"));
        book("5", 50'000); // class B: 00.35,05 + 00.50,00: second
        QCOMPARE(label("ScoreResult"), QString("Zeit 00.50,00   ·   Platz 2 in der Klasse"));
        QVERIFY(top().startsWith("1. 2 Fahrer 2 00.52,02 2. 5 Fahrer 5 01.25,05"));
        QCOMPARE(label("ScoreTop").split('\n').size(), 5);
        book("4", 10'000); // class A, marked NaS in run 1
        QCOMPARE(label("ScoreFinisher"), QString("4  Fahrer 4  –  Klasse A"));
        QCOMPARE(label("ScoreResult"), QString("Zeit 00.10,00   ·   NaS"));
        QCOMPARE(label("ScoreClock"), QString("00.10,00"));
        w->desk().start(RunSource::Button); // the next car: the last finisher stays with his time
        clock.advance(1'230);
        QTRY_COMPARE(label("ScoreClock"), QString("00.01,23")); // the board's own tick
        QCOMPARE(label("ScoreResult"), QString("Zeit 00.10,00   ·   NaS"));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->window() : w.get(),
                 w.get());
        QTest::keyClick(w->windowHandle(), Qt::Key_F8);
        QVERIFY(!board->isVisible());
    }

    // F8 with one screen: a window of its own beside the timing window, or
    // where the screen has no room beside it, a small one that covers neither
    // the clock nor the controls; with a second screen (a projector), that
    // screen whole. Also run on a wide screen and on two (the tests
    // test_results_wide_screens and test_results_two_screens).
    void scoreboardStandsBesideTheTimingWindow() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        QScreen* own = w->screen();
        const QRect area = own->availableGeometry();
        w->move(area.center() - w->frameGeometry().center() + w->frameGeometry().topLeft());
        QTRY_VERIFY(area.contains(w->frameGeometry().center(), true));
        QTest::keyClick(w->windowHandle(), Qt::Key_F8);
        auto* board = w->findChild<Scoreboard*>("Scoreboard");
        QVERIFY(board && board->isVisible());
        QScreen* other = nullptr;
        for (QScreen* s : QGuiApplication::screens())
            if (s != own)
                other = s;
        if (other) {
            QTRY_VERIFY(board->isFullScreen());
            QCOMPARE(board->screen(), other);
            QCOMPARE(board->geometry(), other->geometry());
            return;
        }
        QVERIFY(!board->isFullScreen());
        QCOMPARE(board->screen(), own);
        const QRect onScreen = board->frameGeometry();
        QVERIFY(area.contains(onScreen));
        QVERIFY(board->width() >= 320 && board->height() >= 180);
        for (const char* name : {"Panel4", "Panel1", "Panel2", "Panel3"}) {
            const QWidget* panel = part<QWidget>(*w, name);
            QVERIFY2(!onScreen.intersects(QRect(panel->mapToGlobal(QPoint()), panel->size())),
                     name);
        }
        // A strip beside the timing window that holds the board with its frame.
        const QRect timing = w->frameGeometry();
        const QSize least = QSize(320, 180) + (onScreen.size() - board->size());
        const bool room =
            std::max(timing.left() - area.left(), area.right() - timing.right()) >= least.width() ||
            std::max(timing.top() - area.top(), area.bottom() - timing.bottom()) >= least.height();
        if (room)
            QVERIFY(!onScreen.intersects(timing));
        // Moved by the operator, it comes back there.
        board->move(board->pos() + QPoint(-5, -5));
        const QRect moved = board->frameGeometry();
        QTest::keyClick(w->windowHandle(), Qt::Key_F8);
        QVERIFY(!board->isVisible());
        QTest::keyClick(w->windowHandle(), Qt::Key_F8);
        QCOMPARE(board->frameGeometry(), moved);
    }
};

TALFIX_TEST_MAIN(TestResults)
#include "test_results.moc"
