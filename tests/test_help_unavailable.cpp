// Without the database driver that the help engine needs, the program warns
// once at start and runs on without help.
#include "TestSupport.h"
#include "help/HelpViewer.h"

#include <QMessageBox>

class TestHelpUnavailable : public QObject {
    Q_OBJECT
    QTemporaryDir noPlugins;

private slots:
    void warnsOnceAndRunsOn() {
        QCoreApplication::setLibraryPaths({noPlugins.path()}); // no SQLite driver to be found
        QString title, text;
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        QVERIFY(!startHelp());
        QCOMPARE(title, QString("Warning!"));
        QCOMPARE(text, QString("Unable to view HTML help (*.chm). Update windows help system. "
                               "Get new \"HHCTRL.OCX\" library."));
        QVERIFY(!helpAvailable());
        QVERIFY(!helpViewer());
        endHelp(); // harmless without help
    }
};

TALFIX_TEST_MAIN(TestHelpUnavailable)
#include "test_help_unavailable.moc"
