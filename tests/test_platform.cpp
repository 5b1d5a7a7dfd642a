#include "TestSupport.h"
#include "platform/DisplayFont.h"
#include "platform/ErrorBox.h"
#include "platform/StringGrid.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QMessageBox>

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void headerRowIsTheViewsHeader() {
        StringGrid grid(3, 2);
        grid.table().setRow(0, {"A", "B", "C"});
        grid.table().setCell(1, 1, "x");
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("B"));
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("x"));
        grid.setCurrentCell(2, 1);
        QCOMPARE(grid.currentCol(), 2);
        QCOMPARE(grid.currentRow(), 1);
    }

    void rowsGrowEmptyAndShrinkFromTheEnd() {
        StringTable t(2, 3);
        t.setCell(0, 1, "one");
        t.setCell(0, 2, "two");
        t.setRows(2);
        QCOMPARE(t.rows(), 2);
        QCOMPARE(t.cell(0, 1), QString("one"));
        QCOMPARE(t.appendRow(), 2);
        QCOMPARE(t.cell(0, 2), QString()); // a new row is empty, not the dropped one
        t.setRows(0);
        QCOMPARE(t.rows(), 1); // the header row stays
    }

    void cellOutsideTheGridIsAnError() {
        StringTable t(2, 2);
        QVERIFY_THROWS_EXCEPTION(AppError, t.cell(2, 0));
        QVERIFY_THROWS_EXCEPTION(AppError, t.setCell(0, 2, "x"));
    }

    void editingInTheViewWritesTheCell() {
        StringGrid grid(2, 2);
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), "typed"));
        QCOMPARE(grid.table().cell(1, 1), QString("typed"));
    }

    void errorBoxAddsAFullStopOnce_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Error setting port state"
                               << "Error setting port state.";
        QTest::newRow("has stop") << "File not found."
                                  << "File not found.";
        QTest::newRow("quote") << "'x' is not a valid integer value"
                               << "'x' is not a valid integer value.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxAddsAFullStopOnce() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void guardShowsTheErrorAndCarriesOn() {
        QString text;
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            text = box->text();
            box->accept();
        });
        bool after = false;
        guarded([] { throw AppError("Kaputt"); });
        after = true;
        QCOMPARE(text, QString("Kaputt."));
        QVERIFY(after);
    }

    void displayFontComesAndGoes() {
        {
            DisplayFont font;
            QCOMPARE(font.install(), QString("LCD2"));
            QVERIFY(QFontDatabase::families().contains("LCD2"));
            QVERIFY(QFontMetrics(QFont("LCD2")).inFont(QChar(',')));
        }
        QVERIFY(!QFontDatabase::families().contains("LCD2"));
    }
};

TALFIX_TEST_MAIN(TestPlatform)
#include "test_platform.moc"
