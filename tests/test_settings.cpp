#include "TestSupport.h"
#include "platform/AppError.h"
#include "platform/StringGrid.h"
#include "settings/SettingsStore.h"
#include "timing/Forms.h"
#include "timing/Unit1.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

class TestSettings : public QObject {
    Q_OBJECT

    // Creates the windows and returns what the error boxes said meanwhile.
    QStringList openWindow(ManualClock& clock, std::unique_ptr<TForm1>& w) {
        QStringList said;
        QTimer poll; // answers every error box until the window is up
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, [&said] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said << box->text();
                box->accept();
            }
        });
        poll.start();
        w = createForms(clock);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            said << "window not shown";
        QTest::qWait(50);
        return said;
    }

private slots:
    void init() {
        QSettings s = testSettings();
        s.clear();
        s.sync();
    }

    void freshKeyGetsAllDefaults() {
        SettingsStore store;
        store.ensureDefaults();
        QSettings s = testSettings();
        QCOMPARE(s.allKeys().size(), 7);
        QCOMPARE(store.readInt("Color1"), 255);
        QCOMPARE(store.readInt("Color2"), 65535);
        QCOMPARE(store.readInt("Color3"), 0);
        QCOMPARE(store.readInt("COM"), 0);
        QCOMPARE(store.readInt("Kind"), 0);
        QCOMPARE(store.readInt("Kind2"), 0);
        QCOMPARE(store.readString("Titul"), QString("Titul:"));
    }

    void partialKeyGetsOnlyWhatIsMissing() {
        {
            QSettings s = testSettings();
            s.setValue("Color1", 0x00ff00);
            s.setValue("Kind2", 1);
            s.setValue("Titul", "Bergrennen");
            s.setValue("Color3", "kein int"); // present values stay, whatever their type
        }
        SettingsStore store;
        store.ensureDefaults();
        QCOMPARE(store.readInt("Color1"), 0x00ff00);
        QCOMPARE(store.readInt("Kind2"), 1);
        QCOMPARE(store.readString("Titul"), QString("Bergrennen"));
        QCOMPARE(store.readInt("Color2"), 65535);
        QCOMPARE(store.readInt("COM"), 0);
        QCOMPARE(testSettings().value("Color3").toString(), QString("kein int"));
    }

    void readingValues_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("number") << "42" << 42 << true;
        QTest::newRow("negative") << "-1" << -1 << true;
        QTest::newRow("unsigned 32 bit") << "4294967295" << -1 << true;
        QTest::newRow("text") << "rot" << 0 << false;
        QTest::newRow("fraction") << "1.5" << 0 << false;
        QTest::newRow("too large") << "4294967296" << 0 << false;
    }
    void readingValues() {
        QFETCH(QString, stored);
        QFETCH(int, value);
        QFETCH(bool, valid);
        testSettings().setValue("Kind", stored);
        SettingsStore store;
        if (valid) {
            QCOMPARE(store.readInt("Kind"), value);
        } else {
            try {
                store.readInt("Kind");
                QFAIL("no error");
            } catch (const AppError& e) {
                QCOMPARE(e.message(), QString("Invalid data type for 'Kind'"));
            }
        }
    }

    void stringValues() {
        SettingsStore store;
        QCOMPARE(store.readString("Titul"), QString()); // missing: empty
        store.writeString("Titul", "Rennen, Lauf 1");
        QCOMPARE(store.readString("Titul"), QString("Rennen, Lauf 1"));
        // Typed by hand without quotes, the file holds a list.
        QSettings s = testSettings();
        s.setValue("Titul", QStringList{"Rennen", "Lauf 1"});
        s.sync();
        QCOMPARE(SettingsStore().readString("Titul"), QString("Rennen, Lauf 1"));
    }

    void storedColoursAndTitleShowAtStart() {
        {
            QSettings s = testSettings();
            s.setValue("COM", -1);
            s.setValue("Color1", 0xff0000); // blue as a Windows colour reference
            s.setValue("Color2", 0x00ff00);
            s.setValue("Color3", 0x204080);
            s.setValue("Titul", "Ski-Cup");
        }
        ManualClock clock;
        std::unique_ptr<TForm1> w;
        QCOMPARE(openWindow(clock, w), QStringList());
        QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(w->Label2->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        QCOMPARE(w->Panel3->palette().color(QPalette::Window), QColor(0x80, 0x40, 0x20));
        QCOMPARE(w->Label1->palette().color(QPalette::Window), QColor(0x80, 0x40, 0x20));
        QCOMPARE(w->Edit1->text(), QString("Ski-Cup"));
        w->Timer1->stop();
    }

    void wrongTypeIsReportedAndTheProgramRunsOn() {
        {
            QSettings s = testSettings();
            s.setValue("COM", -1);
            s.setValue("Color2", "gelb");
            s.setValue("Titul", "Nicht geladen");
        }
        ManualClock clock;
        std::unique_ptr<TForm1> w;
        const QStringList said = openWindow(clock, w);
        QCOMPARE(said, QStringList{"Invalid data type for 'Color2'."});
        // Before the failing value: applied; after it: not, and the later steps skipped.
        QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(w->Edit1->text() != QString("Nicht geladen"));
        QVERIFY(w->Label1->font().family() != QString("LCD2"));
        QVERIFY(w->isVisible());
        QVERIFY(w->Timer1->isActive());
        // The window works on: the header came with activation.
        QCOMPARE(w->StringGrid1->table().cell(0, 0), QString("StNr."));
        w->Timer1->stop();
    }

    void wrongModeIsReportedAtActivation() {
        {
            QSettings s = testSettings();
            s.setValue("COM", -1);
            s.setValue("Kind", "Ein");
        }
        ManualClock clock;
        std::unique_ptr<TForm1> w;
        QCOMPARE(openWindow(clock, w), QStringList{"Invalid data type for 'Kind'."});
        QCOMPARE(w->Label1->font().family(), QString("LCD2"));
        w->Timer1->stop();
    }
};

TALFIX_TEST_MAIN(TestSettings)
#include "test_settings.moc"
