#pragma once

#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "platform/StringGrid.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

// Five of class A after two runs, 3 and 4 tied for third (01.24,00): by row
// order placed 1 2 3 4 5, sharing the place 1 2 3 3 5. The last run, 4's
// Lauf2, is timed through the window, so that "Berechnen" is there to press
// and the scoreboard has its finisher.
inline void timeTieForThird(MainWindow& w, ManualClock& clock) {
    makeReady(w);
    setProtocol(w,
                {{"1", "Anna Alt", "A", "SC", "", "00.40,00", "00.40,00"},
                 {"2", "Ben Bau", "A", "RV", "", "00.41,00", "00.41,00"},
                 {"3", "Cleo Chor", "A", "SC", "", "00.42,00", "00.42,00"},
                 {"4", "Dora Dorn", "A", "TV", "", "00.42,00", ""},
                 {"5", "Emil Eck", "A", "TV", "", "00.45,00", "00.45,00"}},
                {"1", "2", "3", "4", "5"});
    part<QRadioButton>(w, "RadioButton3")->setChecked(true); // Lauf2
    QTest::keyClick(w.windowHandle(), Qt::Key_F5);
    clock.advance(42'000);
    auto* numbers = part<QComboBox>(w, "ComboBox2");
    numbers->setCurrentIndex(numbers->findText("4"));
    QTest::keyClick(w.windowHandle(), Qt::Key_F7);
}

inline void pressCompute(MainWindow& w) {
    part<QPushButton>(w, "BitBtn2")->click();
}

// "Gleichstand" chosen in the settings dialog (F2) and "OK".
inline void chooseTies(MainWindow& w, TieRule ties) {
    onModal([ties](QWidget* d) {
        part<QComboBox>(*d, "TiesBox")->setCurrentIndex(ties == TieRule::SharedPlace ? 1 : 0);
        part<QPushButton>(*d, "Button1")->click();
    });
    QTest::keyClick(w.windowHandle(), Qt::Key_F2);
}

// The other rule chosen in the settings, then "Berechnen", then back: a
// rule chosen counts only once computed. `shownBy` checks the outputs by the
// rule they must show; `placed` is the race's rule now.
inline void throughBothRules(MainWindow& w, TieRule placed,
                             const std::function<void(TieRule)>& shownBy) {
    const TieRule other = placed == TieRule::SharedPlace ? TieRule::RowOrder : TieRule::SharedPlace;
    for (const TieRule next : {other, placed}) {
        chooseTies(w, next);
        shownBy(placed); // chosen, not computed yet
        if (QTest::currentTestFailed())
            return;
        pressCompute(w);
        placed = next;
        shownBy(placed);
        if (QTest::currentTestFailed())
            return;
    }
}

// The places of the protocol's rows, by start number: "1:1 2:2 3:3 4:3 5:5".
inline QString gridPlaces(const MainWindow& w) {
    QStringList places;
    for (const ProtocolRow& row : w.race().rows())
        if (!row.startNumber.isEmpty())
            places << row.startNumber + ":" + row.place;
    places.sort();
    return places.join(' ');
}

// Who has which place in a text, by start number as gridPlaces() writes
// them: `line` captures the place and the start number of a line, in the
// groups named.
inline QString placesIn(const QString& text, const QRegularExpression& line, int placeGroup = 1,
                        int numberGroup = 2) {
    QStringList places;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        places << m.captured(numberGroup) + ":" + m.captured(placeGroup);
    }
    places.sort();
    return places.join(' ');
}

// The places each tie rule gives the five, as gridPlaces() writes them.
inline QString placesBy(TieRule ties) {
    return ties == TieRule::SharedPlace ? QStringLiteral("1:1 2:2 3:3 4:3 5:5")
                                        : QStringLiteral("1:1 2:2 3:3 4:4 5:5");
}

// Windows opens files through the desktop's services, which the offscreen
// platform has none of: a handler of file addresses writes each one's path.
class FileAddressList : public QObject {
    Q_OBJECT
public:
    explicit FileAddressList(QString list)
        : m_list(std::move(list)) {}
public slots:
    void open(const QUrl& url) {
        QFile list(m_list);
        if (list.open(QIODevice::Append))
            list.write(url.toLocalFile().toUtf8() + '\n');
    }

private:
    QString m_list;
};

// The files the program opens with their associated program, listed instead
// of opened: an xdg-open first on the PATH (on Windows a handler of file
// addresses) writes each one's path.
class OpenedFiles {
public:
    OpenedFiles()
        : m_path(qgetenv("PATH")) {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_handler, "open");
        QFile script(m_bin.filePath("xdg-open"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_bin.filePath("opened").toUtf8() +
                     "'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_path);
    }
    ~OpenedFiles() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("PATH", m_path);
    }

    // The path of the file opened next (a file is opened once it is whole);
    // empty when none is within 60 s.
    QString next() {
        QStringList paths;
        const bool opened = QTest::qWaitFor(
            [&] {
                QFile list(m_bin.filePath("opened"));
                if (list.open(QIODevice::ReadOnly))
                    paths = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
                return paths.size() > m_seen;
            },
            60000);
        return opened ? paths.value(m_seen++) : QString();
    }

private:
    QByteArray m_path;
    QTemporaryDir m_bin;
    FileAddressList m_handler{m_bin.filePath(QStringLiteral("opened"))};
    int m_seen = 0;
};
