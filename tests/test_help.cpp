/*
 * Drives the help through its entry points (the viewer, the help window's tabs, F1 in the main
 * window) and checks which page ends up open, then checks the JPEG decoder and the info dialog. Qt
 * Test runs the slots in the order they are declared, and they share one help that is started
 * before the first. Requests go to helpViewer(), and their effect is read from the HelpWindow
 * found among the visible top-level widgets. Each test that needs the manual sets the help file
 * itself, because the path set by an earlier test stays in force.
 */
#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "help/HelpViewer.h"
#include "help/HelpWindow.h"
#include "help/InfoDialog.h"
#include "platform/AppError.h"
#include "platform/JpegImage.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Gives the first visible help window, or null when there is none. A window that still exists but
// is hidden counts as closed, so callers can wait on this for both opening and closing.
HelpWindow* openHelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<HelpWindow*>(w); help && help->isVisible())
            return help;
    return nullptr;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    // Runs once; if it fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(startHelp(TALFIX_HELP_FILE)); }
    // Runs after each test and each data row. Help is not started again afterwards, so the tests
    // rely on helpViewer() still answering after endHelp(). The wait keeps a window that is slow
    // to go from being found by the next test.
    void cleanup() {
        endHelp();
        QTRY_VERIFY(!openHelpWindow());
    }

    void viewerOperations() {
        HelpViewer* viewer = helpViewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->viewerName(), QString("HtmlHelp"));
        QCOMPARE(viewer->understandsKeyword("Lichtschranke"), 1);
        QCOMPARE(viewer->helpStrings("Start"), QStringList{"HtmlHelp: Start"});
        QVERIFY(viewer->canShowTableOfContents());
        QVERIFY(viewer->understandsTopic("x"));
        QVERIFY(viewer->understandsContext(3, ""));
        QVERIFY(!viewer->callWinHelp(0, "x.hlp", 1, 0));
        // The request is the file name, a blank, "::/" and the topic; the backslashes in the file
        // name pass through unchanged.
        QCOMPARE(HelpViewer::topicRequest("C:\\\\Talfix\\\\Talfix.chm", "start.htm"),
                 QString("C:\\\\Talfix\\\\Talfix.chm ::/start.htm"));
    }

    void missingHelpFileDoesNothing() {
        // With a file that does not exist, contents, keyword and topic requests all have to return
        // without opening a window.
        setApplicationHelpFile("/nicht/da/Talfix-Hilfe.rcc");
        helpViewer()->showTableOfContents();
        helpViewer()->showHelp("Start");
        helpViewer()->displayTopic("zeitnahme.html");
        QVERIFY(!openHelpWindow());
        QCOMPARE(helpViewer()->resolveHelpFile(QString()), QString());
    }

    void contentsIndexAndTopics() {
        setApplicationHelpFile(TALFIX_HELP_FILE);
        helpViewer()->showTableOfContents();
        QTRY_VERIFY(openHelpWindow());
        HelpWindow* window = openHelpWindow();
        QTRY_VERIFY(window->currentPage().endsWith("/ueberblick.html"));
        QCOMPARE(window->tabs()->currentIndex(), 0);

        // Every entry of the contents opens a page of the manual.
        QTreeWidget* contents = window->contents();
        QCOMPARE(contents->topLevelItemCount(), 1);
        QTreeWidgetItem* root = contents->topLevelItem(0);
        // Pins the size of the manual: a page added to or taken from the contents changes this
        // number.
        QCOMPARE(root->childCount(), 18);
        for (int i = 0; i < root->childCount(); ++i) {
            contents->setCurrentItem(root->child(i));
            QTest::keyClick(contents, Qt::Key_Return);
            // The current page is a URL; pageOf() turns it into the name that pageHtml() looks up.
            // A heading in the text shows that the entry led to a real page, and on failure the
            // entry's title is printed.
            const QString page = window->file().pageOf(QUrl(window->currentPage()));
            QVERIFY2(window->file().pageHtml(page).contains("<h1>"),
                     qPrintable(root->child(i)->text(0)));
        }

        helpViewer()->showHelp("Lichtschranke");
        QTRY_VERIFY(window->currentPage().endsWith("/lichtschranken.html"));
        // A keyword request brings the index tab (1) to the front, where the contents request
        // above left tab 0.
        QCOMPARE(window->tabs()->currentIndex(), 1);
        helpViewer()->displayTopic("tasten.html");
        QVERIFY(window->currentPage().endsWith("/tasten.html"));
    }

    // The words an operator types find pages: in the index, and in the full text.
    void indexAndSearchFindWhatOperatorsType() {
        setApplicationHelpFile(TALFIX_HELP_FILE);
        helpViewer()->showTableOfContents();
        QTRY_VERIFY(openHelpWindow());
        HelpWindow* window = openHelpWindow();
        // The words stay plain char pointers because QVERIFY2 prints them as they are; fromUtf8
        // keeps "Löschen" and "Σ" intact for the lookup.
        for (const char* word :
             {"Speichern", "Platz", "Startnummer", "Löschen", "PDF", "Drucken", "F5", "Σ",
              "Information", "Wiederherstellen", "NaS", "NiZ", "Disqualifikation", "Ergebnisliste",
              "Klasse", "Urkunde", "Anzeigetafel", "Beamer", "lichtschranke"})
            QVERIFY2(!window->file().pagesForKeyword(QString::fromUtf8(word)).isEmpty(), word);

        // Typing in the index picks the first keyword that begins so; Enter opens it.
        window->showIndex(QString());
        auto* keyword = window->findChild<QLineEdit*>("HelpKeyword");
        keyword->clear();
        // Lower-case "fehls" has to select "Fehlstart", so the match ignores case.
        QTest::keyClicks(keyword, "fehls");
        QCOMPARE(window->findChild<QListWidget*>("HelpIndex")->currentItem()->text(),
                 QString("Fehlstart"));
        QTest::keyClick(keyword, Qt::Key_Return);
        QVERIFY(window->currentPage().endsWith("/zeitnahme.html"));

        // Every word must be on the page; case and umlauts as typed or not.
        const QStringList found = window->search("FEHLSTART");
        QVERIFY2(found.contains("zeitnahme.html"), qPrintable(found.join(' ')));
        QVERIFY(window->search("Fehlstart Lichtschranke").contains("zeitnahme.html"));
        QVERIFY(!window->search("überblick").isEmpty());
        // "Fehlstart" alone finds pages, but one further word that is on no page empties the
        // result.
        QVERIFY(window->search("Fehlstart Quantenschaum").isEmpty());
        QVERIFY(window->search("   ").isEmpty());
        auto* results = window->findChild<QListWidget*>("HelpSearchResults");
        // The list still shows the blank search: its single row is the notice that nothing was
        // found, not a hit, so a count of 1 does not mean a page.
        QCOMPARE(results->count(), 1);
        QCOMPARE(results->item(0)->text(), QString("Nichts gefunden"));
        window->search("Fehlstart");
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list itself. Which page ranks first is left open; only that a page opens is
        // checked.
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                          results->visualItemRect(results->item(0)).center());
        QVERIFY(window->currentPage().endsWith(".html"));
        QCOMPARE(window->tabs()->currentIndex(), 2);
    }

    // One click on a contents entry opens it; back and forward; the contents follow.
    void contentsByClickAndBackAndForward() {
        setApplicationHelpFile(TALFIX_HELP_FILE);
        helpViewer()->showTableOfContents();
        QTRY_VERIFY(openHelpWindow());
        HelpWindow* window = openHelpWindow();
        QTRY_VERIFY(window->currentPage().endsWith("/ueberblick.html"));
        QTreeWidget* contents = window->contents();
        QTreeWidgetItem* lights = contents->topLevelItem(0)->child(1);
        // An entry outside the visible part has a rectangle outside the viewport, and the click
        // would miss it.
        contents->scrollToItem(lights);
        QTest::mouseClick(contents->viewport(), Qt::LeftButton, {},
                          contents->visualItemRect(lights).center());
        QTRY_VERIFY(window->currentPage().endsWith("/lichtschranken.html"));
        window->showTopic("tasten.html");
        QCOMPARE(contents->currentItem()->text(0), QString("Tastenkürzel"));
        // The history is now ueberblick, lichtschranken, tasten: back gives lichtschranken, and
        // forward gives tasten again.
        window->findChild<QAction*>("HelpBack")->trigger();
        QVERIFY(window->currentPage().endsWith("/lichtschranken.html"));
        QCOMPARE(contents->currentItem()->text(0), QString("Lichtschranken"));
        window->findChild<QAction*>("HelpForward")->trigger();
        QVERIFY(window->currentPage().endsWith("/tasten.html"));
    }

    void helpButtonAndClosingTheProgram() {
        // Declared before the window, so the clock is destroyed after it.
        ManualClock clock;
        auto w = openMainWindow(clock);
        // The window names the help file next to the program, which the tests have not.
        setApplicationHelpFile(TALFIX_HELP_FILE);
        QTest::keyClick(w->windowHandle(), Qt::Key_F1);
        QTRY_VERIFY(openHelpWindow());
        // Set up before close(), which asks its question in a modal box and does not return until
        // that is answered.
        answerConfirmation(true);
        w->close();
        QTRY_VERIFY(!openHelpWindow()); // closing the program closes the help
    }

    // The help opens on the timing window's screen, no larger than its free
    // part, with its frame on it; here the screen is smaller than the help's
    // own size. Moved by the user, it stays where it was put.
    void helpWindowFitsItsScreen() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        setApplicationHelpFile(TALFIX_HELP_FILE);
        const QRect area = w->screen()->availableGeometry();
        // A precondition, not a result: the shrinking can only be seen where the help's own size
        // does not fit. A free area of 800 x 600 will do; 1920 x 1080 fails here.
        QVERIFY2(area.width() < 900 || area.height() < 620, "a screen larger than the help");
        QTest::keyClick(w->windowHandle(), Qt::Key_F1);
        QTRY_VERIFY(openHelpWindow());
        HelpWindow* help = openHelpWindow();
        QCOMPARE(help->screen(), w->screen());
        // The frame geometry includes title bar and borders, so a window whose contents alone fit
        // would fail.
        QVERIFY2(area.contains(help->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(help->frameGeometry().x())
                                .arg(help->frameGeometry().y())
                                .arg(help->frameGeometry().width())
                                .arg(help->frameGeometry().height())));
        // Guards against a window that fits merely by being tiny: with 800 free pixels it has to
        // be wider than 600.
        QVERIFY(help->width() > area.width() * 3 / 4); // as large as it may be
        help->move(area.topLeft() + QPoint(10, 10));
        const QRect moved = help->geometry();
        // Showing another topic in the open window must not place or size it anew.
        help->showTopic("tasten.html");
        QCOMPARE(help->geometry(), moved);
        answerConfirmation(true);
        w->close();
    }

    // Its lists, fields and page have names a screen reader says.
    void helpWindowControlsAreNamed() {
        setApplicationHelpFile(TALFIX_HELP_FILE);
        helpViewer()->showTableOfContents();
        QTRY_VERIFY(openHelpWindow());
        QCOMPARE(unnamedControls(*openHelpWindow()), QStringList());
    }

    void jpegDecodes() {
        const QImage blocks = decodeJpeg(fileBytes(TALFIX_TEST_DATA "/blocks.jpg"));
        QCOMPARE(blocks.size(), QSize(4, 2));
        // JPEG is lossy, so each channel may be off by up to 23: a red of 235 passes for 255, 231
        // does not.
        const auto closeTo = [](QRgb a, QColor b) {
            return qAbs(qRed(a) - b.red()) < 24 && qAbs(qGreen(a) - b.green()) < 24 &&
                   qAbs(qBlue(a) - b.blue()) < 24;
        };
        // The left two columns are red and the right two blue. Pixels 1 and 2 of the lower row
        // touch the border, so colour running across it would show.
        QVERIFY(closeTo(blocks.pixel(0, 0), Qt::red));
        QVERIFY(closeTo(blocks.pixel(1, 1), Qt::red));
        QVERIFY(closeTo(blocks.pixel(3, 0), Qt::blue));
        QVERIFY(closeTo(blocks.pixel(2, 1), Qt::blue));
        QCOMPARE(decodeJpeg(fileBytes(":/info/product.jpg")).size(), QSize(147, 166));
        QVERIFY_THROWS_EXCEPTION(AppError, decodeJpeg("kein Bild"));
        // The first 40 bytes begin like a real JPEG and then stop, so the decoder has to notice
        // the early end and throw instead of returning a partial image.
        QByteArray cut = fileBytes(TALFIX_TEST_DATA "/blocks.jpg");
        cut.truncate(40);
        QVERIFY_THROWS_EXCEPTION(AppError, decodeJpeg(cut));
    }

    // Goes through all four pairs of opening (click or F3) and closing (Button1 or the window's
    // close), since the button has to come up again after each.
    void infoButtonIsDownWhileTheDialogIsOpen() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        for (bool byKey : {false, true}) {
            for (bool byOk : {true, false}) {
                bool downWhileOpen = false;
                // The handler is set up first because opening the dialog blocks until it is
                // closed. The button's state while it is open can therefore only be read in here.
                onModal([&](QWidget* d) {
                    QVERIFY(qobject_cast<InfoDialog*>(d));
                    QVERIFY(!part<QLabel>(*d, "Image1")->pixmap().isNull());
                    QCOMPARE(part<QLabel>(*d, "Label4")->text(),
                             QString("Talfix v.1.0 (30.08.2005)"));
                    downWhileOpen = part<QToolButton>(*w, "InfoSB")->isChecked();
                    if (byOk)
                        part<QPushButton>(*d, "Button1")->click();
                    else
                        d->close();
                });
                if (byKey)
                    QTest::keyClick(w->windowHandle(), Qt::Key_F3);
                else
                    part<QToolButton>(*w, "InfoSB")->click();
                // Also fails if no dialog came up, since the flag then keeps its initial false.
                QVERIFY(downWhileOpen);
                QVERIFY(!part<QToolButton>(*w, "InfoSB")->isChecked());
            }
        }
        part<QTimer>(*w, "Timer1")->stop();
    }

    // Last: it takes the help away for a moment. The program warns once and runs on.
    void unusableHelpFileIsNamed_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        const QString missing = "/nicht/da/Talfix-Hilfe.rcc";
        QTest::newRow("missing")
            << missing
            << QString("Die Hilfedatei „%1“ fehlt.").arg(QDir::toNativeSeparators(missing));
        // The running test program serves as a file that exists but holds no help, which leads to
        // the second reason and not to "fehlt".
        const QString program = QCoreApplication::applicationFilePath();
        QTest::newRow("no help file") << program
                                      << QString("Die Hilfedatei „%1“ ist keine Hilfedatei.")
                                             .arg(QDir::toNativeSeparators(program));
    }
    void unusableHelpFileIsNamed() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QString title, text;
        onModal([&](QWidget* w) {
            title = w->windowTitle();
            text = qobject_cast<QMessageBox*>(w)->text();
            qobject_cast<QMessageBox*>(w)->accept();
        });
        // The warning is shown and accepted inside this call, so title and text are filled when it
        // returns. A failed start also drops the help that was running, which is why the viewer is
        // null below and help is started again for the next row.
        QVERIFY(!startHelp(file));
        QCOMPARE(title, QString("Warning!"));
        QCOMPARE(text, "Die Hilfe kann nicht angezeigt werden: " + reason);
        QVERIFY(!helpAvailable());
        QVERIFY(!helpViewer());
        endHelp();                            // harmless without help
        QVERIFY(startHelp(TALFIX_HELP_FILE)); // as it was
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it; without that its meta-object would be missing at link time.
TALFIX_TEST_MAIN(TestHelp)
#include "test_help.moc"
