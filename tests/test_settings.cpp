#include "HttpGet.h"
#include "TestSupport.h"
#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "platform/AppError.h"
#include "platform/StringGrid.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsStore.h"
#include "timing/ClockDisplay.h"

#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTcpServer>

class TestSettings : public QObject {
    Q_OBJECT

    // Creates the windows and returns what the error boxes said meanwhile.
    QStringList openWindow(ManualClock& clock, std::unique_ptr<MainWindow>& w) {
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
        forgetJournals();
        w = std::make_unique<MainWindow>(clock);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            said << "window not shown";
        QTest::qWait(50);
        return said;
    }

    // The main window with no port, and its settings dialog.
    struct Dialog {
        ManualClock clock;
        std::unique_ptr<MainWindow> w;
        SettingsDialog* form4 = nullptr;
    };
    void openDialogWindow(Dialog& d) {
        testSettings().setValue("COM", -1);
        QVERIFY(openWindow(d.clock, d.w).isEmpty());
        part<QTimer>(*d.w, "Timer1")->stop();
        d.form4 = d.w->findChild<SettingsDialog*>();
        QVERIFY(d.form4);
    }
    // Shows the dialog on its own (not through the settings command, which
    // would open the stored port) and lets `use` work in it.
    void inDialog(Dialog& d, std::function<void(SettingsDialog*)> use) {
        bool shown = false;
        onModal([&](QWidget* modal) {
            shown = true;
            QCOMPARE(modal, static_cast<QWidget*>(d.form4));
            use(d.form4);
            if (d.form4->isVisible())
                part<QPushButton>(*d.form4, "Button2")->click();
        });
        d.form4->exec();
        QVERIFY(shown);
    }
    static void pickColour(QFrame* shape, const QColor& colour, QColor* offered = nullptr) {
        onModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            if (offered)
                *offered = dialog->currentColor();
            dialog->setCurrentColor(colour);
            dialog->accept();
        });
        QTest::mousePress(shape, Qt::LeftButton);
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
        QCOMPARE(s.allKeys().size(), 8);
        QCOMPARE(store.readInt("Color1"), 255);
        QCOMPARE(store.readInt("Color2"), 65535);
        QCOMPARE(store.readInt("Color3"), 0);
        QCOMPARE(store.readInt("COM"), 0);
        QCOMPARE(store.readInt("Kind"), 0);
        QCOMPARE(store.readInt("Kind2"), 0);
        QCOMPARE(store.readString("Titul"), QString("Titul:"));
        QCOMPARE(store.readInt("LivePort"), 0);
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
                QCOMPARE(e.message(), QString("Einstellung „Kind“ hat den falschen Datentyp"));
            }
        }
    }

    void stringValues() {
        SettingsStore store;
        QCOMPARE(store.readString("Titul"), QString()); // missing: empty
        store.setTitle("Rennen, Lauf 1");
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
        std::unique_ptr<MainWindow> w;
        QCOMPARE(openWindow(clock, w), QStringList());
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->palette().color(QPalette::WindowText),
                 QColor(0, 0, 255));
        QCOMPARE(part<ClockDisplay>(*w, "Label2")->palette().color(QPalette::WindowText),
                 QColor(0, 255, 0));
        QCOMPARE(part<QFrame>(*w, "Panel3")->palette().color(QPalette::Window),
                 QColor(0x80, 0x40, 0x20));
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->palette().color(QPalette::Window),
                 QColor(0x80, 0x40, 0x20));
        QCOMPARE(part<QLineEdit>(*w, "Edit1")->text(), QString("Ski-Cup"));
        part<QTimer>(*w, "Timer1")->stop();
    }

    void wrongTypeIsReportedAndTheProgramRunsOn() {
        {
            QSettings s = testSettings();
            s.setValue("COM", -1);
            s.setValue("Color2", "gelb");
            s.setValue("Titul", "Nicht geladen");
        }
        ManualClock clock;
        std::unique_ptr<MainWindow> w;
        const QStringList said = openWindow(clock, w);
        QCOMPARE(said, QStringList{"Einstellung „Color2“ hat den falschen Datentyp."});
        // Before the failing value: applied; after it: not, and the later steps skipped.
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        QVERIFY(part<QLineEdit>(*w, "Edit1")->text() != QString("Nicht geladen"));
        QVERIFY(part<ClockDisplay>(*w, "Label1")->font().family() != QString("LCD2"));
        QVERIFY(w->isVisible());
        w->recorder().record(RaceEvents::StarterListClosed{});
        w->recorder().record(RaceEvents::SetLock{Barrier::Start, false});
        w->desk().start(RunSource::Button);
        QVERIFY(part<QTimer>(*w, "Timer1")->isActive()); // the clock runs
        // The window works on: the header came with activation.
        QCOMPARE(w->race().cell(0, 0), QString("StNr."));
        part<QTimer>(*w, "Timer1")->stop();
    }

    void wrongModeIsReportedAtActivation() {
        {
            QSettings s = testSettings();
            s.setValue("COM", -1);
            s.setValue("Kind", "Ein");
        }
        ManualClock clock;
        std::unique_ptr<MainWindow> w;
        QCOMPARE(openWindow(clock, w),
                 QStringList{"Einstellung „Kind“ hat den falschen Datentyp."});
        QCOMPARE(part<ClockDisplay>(*w, "Label1")->font().family(), QString("LCD2"));
        part<QTimer>(*w, "Timer1")->stop();
    }

    void dialogLoadsTheStoredValuesEveryTime() {
        Dialog d;
        openDialogWindow(d);
        QSettings s = testSettings();
        s.setValue("Color1", 0x0000ff);
        s.setValue("Color2", 0x00ff00);
        s.setValue("Color3", 0xff0000);
        s.setValue("COM", 1);
        s.setValue("Kind", 1);
        s.setValue("Kind2", 5);
        s.sync();
        d.w->settings().ensureDefaults(); // sees the file anew
        inDialog(d, [](SettingsDialog* f) {
            QCOMPARE(part<QFrame>(*f, "Shape1")->palette().color(QPalette::Window),
                     QColor(255, 0, 0));
            QCOMPARE(part<QFrame>(*f, "Shape2")->palette().color(QPalette::Window),
                     QColor(0, 255, 0));
            QCOMPARE(part<QFrame>(*f, "Shape3")->palette().color(QPalette::Window),
                     QColor(0, 0, 255));
            QCOMPARE(part<QComboBox>(*f, "ComboBox1")->currentText(), QString("COM2"));
            QCOMPARE(part<QComboBox>(*f, "ComboBox2")->currentText(), QString("Aus"));
            QCOMPARE(part<QComboBox>(*f, "ComboBox3")->currentIndex(), -1);
            QCOMPARE(part<QComboBox>(*f, "ComboBox3")->currentText(), QString());
            part<QComboBox>(*f, "ComboBox2")->setEditText("Ein"); // cancelled below
        });
        QCOMPARE(testSettings().value("Kind").toInt(), 1);
        inDialog(d, [](SettingsDialog* f) {
            QCOMPARE(part<QComboBox>(*f, "ComboBox2")->currentText(), QString("Aus"));
        });
    }

    void typedTextThatIsNoItemStoresMinusOne() {
        Dialog d;
        openDialogWindow(d);
        inDialog(d, [](SettingsDialog* f) {
            part<QComboBox>(*f, "ComboBox1")->setEditText("COM99"); // no such port
            part<QComboBox>(*f, "ComboBox2")->setEditText("Egal");
            part<QComboBox>(*f, "ComboBox3")->setEditText("Aus"); // typed, but an item
            part<QPushButton>(*f, "Button1")->click();
        });
        QSettings s = testSettings();
        QCOMPARE(s.value("COM").toInt(), -1);
        QCOMPARE(s.value("Kind").toInt(), -1);
        QCOMPARE(s.value("Kind2").toInt(), 1);
        QCOMPARE(d.w->barriers().startMode(), -1);
        QCOMPARE(d.w->barriers().finishMode(), 1);
    }

    // The title typed is the stored one: "OK" keeps it.
    void okAppliesColoursAtOnceAndKeepsTheTypedTitle() {
        Dialog d;
        openDialogWindow(d);
        part<QLineEdit>(*d.w, "Edit1")->setText("Getippt, nicht gespeichert");
        QColor offered;
        inDialog(d, [&](SettingsDialog* f) {
            pickColour(part<QFrame>(*f, "Shape1"), QColor(0, 128, 255), &offered);
            QCOMPARE(offered, QColor(Qt::black)); // the first time: black
            pickColour(part<QFrame>(*f, "Shape3"), QColor(20, 20, 60), &offered);
            QCOMPARE(offered, QColor(0, 128, 255)); // then the colour chosen last
            part<QComboBox>(*f, "ComboBox1")->setEditText("");
            part<QPushButton>(*f, "Button1")->click();
        });
        QCOMPARE(part<ClockDisplay>(*d.w, "Label1")->palette().color(QPalette::WindowText),
                 QColor(0, 128, 255));
        QCOMPARE(part<QFrame>(*d.w, "Panel3")->palette().color(QPalette::Window),
                 QColor(20, 20, 60));
        QCOMPARE(testSettings().value("Color1").toInt(), 0xff8000);
        QCOMPARE(part<QLineEdit>(*d.w, "Edit1")->text(), QString("Getippt, nicht gespeichert"));
        QCOMPARE(testSettings().value("Titul").toString(), QString("Getippt, nicht gespeichert"));
    }

    void cancelStoresNothing() {
        Dialog d;
        openDialogWindow(d);
        inDialog(d, [&](SettingsDialog* f) {
            pickColour(part<QFrame>(*f, "Shape2"), QColor(1, 2, 3));
            part<QComboBox>(*f, "ComboBox2")->setCurrentIndex(1);
            part<QPushButton>(*f, "Button2")->click();
        });
        QCOMPARE(testSettings().value("Color2").toInt(), 65535);
        QCOMPARE(testSettings().value("Kind").toInt(), 0);
        QCOMPARE(part<ClockDisplay>(*d.w, "Label2")->palette().color(QPalette::WindowText),
                 QColor(255, 255, 0));
    }

    void choosingAFurtherPortStoresComAndComName() {
        Dialog d;
        openDialogWindow(d);
        testSettings().setValue("ComName", "/dev/ttyUSB7"); // unplugged just now
        d.w->settings().ensureDefaults();
        QString said;
        inDialog(d, [&](SettingsDialog* f) {
            QCOMPARE(part<QComboBox>(*f, "ComboBox1")->itemText(0), QString("COM1"));
            QCOMPARE(part<QComboBox>(*f, "ComboBox1")->itemText(1), QString("COM2"));
            const int i = part<QComboBox>(*f, "ComboBox1")->findText("ttyUSB7");
            QVERIFY(i >= 2);
            QCOMPARE(part<QComboBox>(*f, "ComboBox1")->currentIndex(), -1); // COM is -1
            part<QComboBox>(*f, "ComboBox1")->setCurrentIndex(i);
            answerErrorBox(&said); // taken into use at "OK": the port is not there
            part<QPushButton>(*f, "Button1")->click();
        });
        QVERIFY2(said.contains("/dev/ttyUSB7"), qPrintable(said));
        QVERIFY(!d.form4->isVisible()); // the rest of the settings took effect all the same
        QCOMPARE(testSettings().value("COM").toInt(), 2);
        QCOMPARE(testSettings().value("ComName").toString(), QString("/dev/ttyUSB7"));
        inDialog(d, [](SettingsDialog* f) {
            QCOMPARE(part<QComboBox>(*f, "ComboBox1")->currentText(), QString("ttyUSB7"));
        });
    }

    // The live results follow the setting: on at a port, off at 0.
    void livePortStartsAndStopsTheServer() {
        Dialog d;
        openDialogWindow(d);
        QLabel* address = part<QLabel>(*d.w, "liveAddress");
        QVERIFY(!address->isVisible()); // off by default
        quint16 port = 0;
        {
            QTcpServer probe; // a port nobody uses
            QVERIFY(probe.listen(QHostAddress::Any, 0));
            port = probe.serverPort();
        }
        inDialog(d, [&](SettingsDialog* f) {
            QCOMPARE(part<QSpinBox>(*f, "LivePortEdit")->value(), 0);
            part<QSpinBox>(*f, "LivePortEdit")->setValue(port);
            part<QPushButton>(*f, "Button1")->click();
        });
        QCOMPARE(testSettings().value("LivePort").toInt(), int(port));
        QVERIFY(address->isVisible());
#ifndef Q_OS_WIN
        QVERIFY(libraryLoaded("libmicrohttpd")); // opened when first switched on
#endif
        QVERIFY2(address->text().startsWith("Live-Ergebnisse: http://") &&
                     address->text().endsWith(QString(":%1/").arg(port)),
                 qPrintable(address->text()));
        QCOMPARE(httpGet(port, "/").status, 200);
        // The results are built in the server's thread a moment after it starts.
        QTRY_VERIFY(httpGet(port, "/").body.contains("<h1 id=\"title\">Titul:</h1>"));

        inDialog(d, [&](SettingsDialog* f) {
            part<QSpinBox>(*f, "LivePortEdit")->setValue(0);
            part<QPushButton>(*f, "Button1")->click();
        });
        QVERIFY(!address->isVisible());
        QCOMPARE(httpGet(port, "/").status, 0);
    }

    // A port another program holds: the error box says so.
    void livePortInUseIsReported() {
        Dialog d;
        openDialogWindow(d);
        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::Any, 0));
        QString said;
        inDialog(d, [&](SettingsDialog* f) {
            onModal(
                [&](QWidget* box) {
                    said = static_cast<QMessageBox*>(box)->text();
                    static_cast<QMessageBox*>(box)->accept();
                },
                &QMessageBox::staticMetaObject);
            part<QSpinBox>(*f, "LivePortEdit")->setValue(busy.serverPort());
            part<QPushButton>(*f, "Button1")->click();
        });
        QVERIFY2(said.startsWith(QString("Live-Ergebnisse: Port %1 kann nicht geöffnet werden")
                                     .arg(busy.serverPort())),
                 qPrintable(said));
        QVERIFY(!part<QLabel>(*d.w, "liveAddress")->isVisible());
    }

    // Publishing: a password typed into the address never reaches the
    // settings file; "Verbindung testen" names what is wrong; after "OK" the
    // status bar says how publishing goes.
    void publishingKeepsThePasswordOutOfTheSettings() {
        Dialog d;
        openDialogWindow(d);
        quint16 nobody = 0;
        {
            QTcpServer probe; // a port nobody answers on
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            nobody = probe.serverPort();
        }
        inDialog(d, [&](SettingsDialog* f) {
            part<QLineEdit>(*f, "PublishAddress")->setText("gopher://127.0.0.1/ergebnisse/");
            part<QPushButton>(*f, "PublishTest")->click();
            QTRY_COMPARE(part<QLabel>(*f, "PublishTestResult")->text(),
                         QString("Adressen mit „gopher:“ kann das Programm nicht beschreiben "
                                 "(https, sftp, ftps, ftp oder s3)."));
            part<QLineEdit>(*f, "PublishAddress")
                ->setText(QString("https://verein:geheim@127.0.0.1:%1/ergebnisse/").arg(nobody));
            part<QPushButton>(*f, "Button1")->click();
        });
        QSettings stored = testSettings();
        QCOMPARE(stored.value("Veroeffentlichen").toString(),
                 QString("https://127.0.0.1:%1/ergebnisse/").arg(nobody));
        QCOMPARE(stored.value("VeroeffentlichenBenutzer").toString(), QString("verein"));
        QCOMPARE(stored.value("VeroeffentlichenGeheim").toInt(), 1);
        for (const QString& key : stored.allKeys()) // the file, or the registry on Windows
            QVERIFY2(!stored.value(key).toString().contains("geheim"), qPrintable(key));
        QLabel* status = part<QLabel>(*d.w, "publishStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible() &&
                                     status->text().startsWith("Online: keine Verbindung seit "),
                                 10000);
        inDialog(d, [&](SettingsDialog* f) {
            QCOMPARE(part<QLineEdit>(*f, "PublishAddress")->text(),
                     QString("https://127.0.0.1:%1/ergebnisse/").arg(nobody));
            QCOMPARE(part<QLineEdit>(*f, "PublishSecret")->text(), QString());
            QCOMPARE(part<QLineEdit>(*f, "PublishSecret")->placeholderText(),
                     QString("(gespeichert)"));
            part<QLineEdit>(*f, "PublishAddress")->clear(); // off again
            part<QPushButton>(*f, "Button1")->click();
        });
        QTRY_VERIFY(!status->isVisible());
    }
};

TALFIX_TEST_MAIN(TestSettings)
#include "test_settings.moc"
