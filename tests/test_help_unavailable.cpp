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
        QVERIFY(!startHelp(QCoreApplication::applicationFilePath()));
        QCOMPARE(title, QString("Warning!"));
        QCOMPARE(text, QString("Die Hilfe kann nicht angezeigt werden: Qts SQLite-Treiber "
                               "(Paket „libqt6sql6-sqlite“) fehlt."));
        QVERIFY(!helpAvailable());
        QVERIFY(!helpViewer());
        endHelp(); // harmless without help
    }
};

TALFIX_TEST_MAIN(TestHelpUnavailable)
#include "test_help_unavailable.moc"
