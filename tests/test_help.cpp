#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "help/HelpViewer.h"
#include "help/HelpWindow.h"
#include "help/InfoDialog.h"
#include "platform/AppError.h"
#include "platform/JpegImage.h"

#include <QAction>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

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
    void initTestCase() { QVERIFY(startHelp(TALFIX_HELP_FILE)); }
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
        QCOMPARE(HelpViewer::topicRequest("C:\\\\Talfix\\\\Talfix.chm", "start.htm"),
                 QString("C:\\\\Talfix\\\\Talfix.chm ::/start.htm"));
    }

    void missingHelpFileDoesNothing() {
        setApplicationHelpFile("/nicht/da/Talfix.qhc");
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
        QHelpContentModel* contents = window->engine()->contentModel();
        QTRY_VERIFY(!contents->isCreatingContents());
        QHelpContentItem* root = contents->contentItemAt(contents->index(0, 0));
        QVERIFY(root);
        QCOMPARE(root->childCount(), 14);
        for (int i = 0; i < root->childCount(); ++i) {
            const QByteArray page = window->engine()->fileData(root->child(i)->url());
            QVERIFY2(page.contains("<h1>"), qPrintable(root->child(i)->title()));
        }

        helpViewer()->showHelp("Lichtschranke");
        QTRY_VERIFY(window->currentPage().endsWith("/lichtschranken.html"));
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
        for (const char* word :
             {"Speichern", "Platz", "Startnummer", "Löschen", "PDF", "Drucken", "F5", "Σ",
              "Information", "Wiederherstellen", "NaS", "NiZ", "Disqualifikation", "Ergebnisliste",
              "Klasse", "Urkunde", "Anzeigetafel", "Beamer"})
            QVERIFY2(!window->engine()->documentsForKeyword(QString::fromUtf8(word)).isEmpty(),
                     word);

        QHelpSearchEngine* engine = window->engine()->searchEngine();
        QSignalSpy indexed(engine, &QHelpSearchEngine::indexingFinished);
        engine->reindexDocumentation();
        QVERIFY(indexed.wait(20000));
        // The engine indexes on its own when the window opens; a finish signal
        // may be that run's while the one asked for still writes the index, and
        // a search meanwhile finds nothing. Asked again, it finds the page.
        QStringList pages;
        for (int attempt = 0; attempt < 50 && !pages.contains("zeitnahme.html"); ++attempt) {
            QSignalSpy searched(engine, &QHelpSearchEngine::searchingFinished);
            window->search("Fehlstart");
            QVERIFY(searched.wait(10000));
            pages.clear();
            for (const QHelpSearchResult& r : engine->searchResults(0, engine->searchResultCount()))
                pages << r.url().fileName();
            if (!pages.contains("zeitnahme.html"))
                QTest::qWait(200);
        }
        QVERIFY2(pages.contains("zeitnahme.html"), qPrintable(pages.join(' ')));
    }

    // One click on a contents entry opens it; back and forward; the contents follow.
    void contentsByClickAndBackAndForward() {
        setApplicationHelpFile(TALFIX_HELP_FILE);
        helpViewer()->showTableOfContents();
        QTRY_VERIFY(openHelpWindow());
        HelpWindow* window = openHelpWindow();
        QTRY_VERIFY(window->currentPage().endsWith("/ueberblick.html"));
        QHelpContentWidget* contents = window->engine()->contentWidget();
        const QModelIndex lights = contents->model()->index(1, 0, contents->model()->index(0, 0));
        contents->scrollTo(lights);
        QTest::mouseClick(contents->viewport(), Qt::LeftButton, {},
                          contents->visualRect(lights).center());
        QTRY_VERIFY(window->currentPage().endsWith("/lichtschranken.html"));
        window->showTopic("tasten.html");
        QCOMPARE(contents->currentIndex().data().toString(), QString("Tastenkürzel"));
        window->findChild<QAction*>("HelpBack")->trigger();
        QVERIFY(window->currentPage().endsWith("/lichtschranken.html"));
        QCOMPARE(contents->currentIndex().data().toString(), QString("Lichtschranken"));
        window->findChild<QAction*>("HelpForward")->trigger();
        QVERIFY(window->currentPage().endsWith("/tasten.html"));
    }

    void helpButtonAndClosingTheProgram() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        // The window names the help file next to the program, which the tests have not.
        setApplicationHelpFile(TALFIX_HELP_FILE);
        QTest::keyClick(w->windowHandle(), Qt::Key_F1);
        QTRY_VERIFY(openHelpWindow());
        answerConfirmation(true);
        w->close();
        QTRY_VERIFY(!openHelpWindow()); // closing the program closes the help
    }

    void jpegDecodes() {
        const QImage blocks = decodeJpeg(fileBytes(TALFIX_TEST_DATA "/blocks.jpg"));
        QCOMPARE(blocks.size(), QSize(4, 2));
        const auto near = [](QRgb a, QColor b) {
            return qAbs(qRed(a) - b.red()) < 24 && qAbs(qGreen(a) - b.green()) < 24 &&
                   qAbs(qBlue(a) - b.blue()) < 24;
        };
        QVERIFY(near(blocks.pixel(0, 0), Qt::red));
        QVERIFY(near(blocks.pixel(1, 1), Qt::red));
        QVERIFY(near(blocks.pixel(3, 0), Qt::blue));
        QVERIFY(near(blocks.pixel(2, 1), Qt::blue));
        QCOMPARE(decodeJpeg(fileBytes(":/info/product.jpg")).size(), QSize(147, 166));
        QVERIFY_THROWS_EXCEPTION(AppError, decodeJpeg("kein Bild"));
        QByteArray cut = fileBytes(TALFIX_TEST_DATA "/blocks.jpg");
        cut.truncate(40);
        QVERIFY_THROWS_EXCEPTION(AppError, decodeJpeg(cut));
    }

    void infoButtonIsDownWhileTheDialogIsOpen() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        auto* info = w->findChild<InfoDialog*>();
        QVERIFY(info);
        QVERIFY(!part<QLabel>(*info, "Image1")->pixmap().isNull());
        QCOMPARE(part<QLabel>(*info, "Label4")->text(), QString("Talfix v.1.0 (30.08.2005)"));
        for (bool byKey : {false, true}) {
            for (bool byOk : {true, false}) {
                bool downWhileOpen = false;
                onModal([&](QWidget* d) {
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
                QVERIFY(downWhileOpen);
                QVERIFY(!part<QToolButton>(*w, "InfoSB")->isChecked());
            }
        }
        part<QTimer>(*w, "Timer1")->stop();
    }

    // Last: it takes the help away for a moment.
    void missingHelpFileIsNamed() {
        QString text;
        onModal([&](QWidget* w) {
            text = qobject_cast<QMessageBox*>(w)->text();
            qobject_cast<QMessageBox*>(w)->accept();
        });
        QVERIFY(!startHelp("/nicht/da/Talfix.qhc"));
        QCOMPARE(text, QString("Die Hilfe kann nicht angezeigt werden: Die Hilfedatei "
                               "„/nicht/da/Talfix.qhc“ fehlt."));
        QVERIFY(!helpViewer());
        QVERIFY(startHelp(TALFIX_HELP_FILE)); // as it was
    }
};

TALFIX_TEST_MAIN(TestHelp)
#include "test_help.moc"
