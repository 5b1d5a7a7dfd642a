#pragma once

#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "platform/StringGrid.h"
#include "starters/StarterListWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

// A race at the timing table, driven through the window as the operator
// drives it: the program started on the journals there are, a starter list
// taken over, runs timed by key, the protocol saved.
class RaceAtTheTable : public QObject {
protected:
    ManualClock clock;
    std::unique_ptr<MainWindow> w;
    QTemporaryDir dir;
    // The program killed: no normal end, the window simply gone.
    void crash() { w.reset(); }

    // Each test on fresh settings and journals of its own.
    void beginTest() {
        resetSettings();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
    void endTest() {
        w.reset();
        QDir(dir.filePath("data")).removeRecursively();
    }
    void keyToWindow(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w->windowHandle(), Qt::Key(key), mods);
    }

    const Race& protocol() { return w->race(); }

    // Typed into a cell of the grid, as the operator would.
    void type(int column, int row, const QString& text) {
        QAbstractItemModel* cells = part<StringGrid>(*w, "StringGrid1")->model();
        cells->setData(cells->index(row - 1, column), text, Qt::EditRole);
    }

    // A window as the program starts it, on the journals that are there.
    void startProgram() {
        w = std::make_unique<MainWindow>(clock);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::qWait(20); // activation, and with it any question
        part<QTimer>(*w, "Timer1")->stop();
    }

    // The participants added to the starter list, "OK", and "Daten gespeichert?" Ja.
    void addToStarterList(const QList<QStringList>& participants) {
        onModal(
            [participants](QWidget* d) {
                auto* list = qobject_cast<StarterListWindow*>(d);
                for (const QStringList& p : participants) {
                    part<QLineEdit>(*list, "Edit1")->setText(p[0]);
                    part<QLineEdit>(*list, "Edit2")->setText(p[1]);
                    list->addParticipant();
                }
                answerConfirmation(true); // "Daten gespeichert?" Ja
                list->takeOver();
            },
            &StarterListWindow::staticMetaObject);
        part<QPushButton>(*w, "BitBtn1")->click();
    }

    // A new starter list taken over, and both barriers freed.
    void takeOver(const QList<QStringList>& participants) {
        addToStarterList(participants);
        part<QToolButton>(*w, "LS1_2")->click();
        part<QToolButton>(*w, "LS2_2")->click();
    }

    void run(const QString& startNo, qint64 ms) {
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        clock.advance(ms);
        auto* numbers = part<QComboBox>(*w, "ComboBox2");
        numbers->setCurrentIndex(numbers->findText(startNo));
        QTest::keyClick(w->windowHandle(), Qt::Key_F7);
    }

    // A race: three runs, a cell typed, an unassigned time moved, totals.
    void race() {
        part<QLineEdit>(*w, "Edit1")->setText("Seifenkisten 2026");
        emit part<QLineEdit>(*w, "Edit1")->editingFinished();
        takeOver({{"7", "Anna Berg"}, {"9", "Ben Kurz"}, {"12", "Cem Dal"}});
        run("7", 45123);
        run("9", 47010);
        run("", 46550);         // no number picked: a row of its own
        type(5, 3, "00.50,00"); // Lauf1 of number 12
        part<StringGrid>(*w, "StringGrid1")->setCurrentCell(4, 4);
        onModal([](QWidget* d) {
            part<QComboBox>(*d, "ComboBox1")->setEditText("12");
            part<QPushButton>(*d, "Button1")->click();
        });
        part<QAction>(*w, "N21")->trigger(); // Ersetzen: the unassigned time to number 12
        part<QPushButton>(*w, "BitBtn2")->click();
    }

    QByteArray savedProtocol(const QString& name) {
        const QString path = dir.filePath(name);
        answerFileDialog(path);
        QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        return fileBytes(path);
    }
};
