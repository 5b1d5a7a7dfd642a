#pragma once

#include "CoreTestSupport.h"
#include "platform/Clock.h"
#include "platform/InterfaceFont.h"
#include "platform/SettingsLocation.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>

// A clock the test steps by hand.
class ManualClock final : public Clock {
public:
    qint64 nowMs() const override { return m_now; }
    QString bootId() const override { return m_bootId; }
    void advance(qint64 ms) { m_now += ms; }
    // The machine started again: stamps count from somewhere else.
    void reboot(const QString& id) { m_bootId = id; }

private:
    std::atomic<qint64> m_now = 1'000'000; // the barrier watcher's thread reads it too
    QString m_bootId = QStringLiteral("eine Sitzung");
};

// Whether a library whose file name contains `name` is loaded into this process (Linux).
inline bool libraryLoaded(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// The settings file every test of this executable works on.
inline QSettings testSettings() {
    return programSettings();
}

// Removes the race journals, so that a window closed by a test without the
// program's normal end does not make the next one offer to restore.
inline void forgetJournals() {
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

// The race journals, oldest first.
inline QStringList journalFiles() {
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QStringList paths;
    for (const QString& name : dir.entryList({"Journal *.txt"}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// All journals' lines as written, escapes and all.
inline QString journalText() {
    QString text;
    for (const QString& path : journalFiles()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Empties the settings and the journals and never lets a window open a real serial port.
inline void resetSettings() {
    forgetJournals();
    QSettings s = testSettings();
    s.clear();
    s.setValue(QStringLiteral("COM"), -1);
    s.sync();
}

// Runs `answer` on the next modal dialog as soon as it is shown; with
// `wanted`, only on a dialog of that class, so that answers waiting at the
// same time cannot take each other's dialogs. An answer belongs to the test
// function that set it up: one left over when that function ended (its
// dialog never came) is dropped, never given the next function's dialog.
inline void onModal(std::function<void(QWidget*)> answer, const QMetaObject* wanted = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    const QByteArray owner = QTest::currentTestFunction();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, wanted, owner] {
        if (owner != QTest::currentTestFunction()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (!wanted || modal->inherits(wanted->className()))) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// The window a part belongs to: the nearest dialog above it, else the top.
inline const QObject* ownerWindow(const QObject* part) {
    const QObject* p = part->parent();
    while (p && p->parent() && !qobject_cast<const QDialog*>(p))
        p = p->parent();
    return p;
}

// A part of `window` (not of a dialog it owns) by its object name.
template <class T> T* part(const QObject& window, const char* name) {
    for (T* found : window.findChildren<T*>(QString::fromLatin1(name)))
        if (ownerWindow(found) == &window)
            return found;
    qFatal("no part %s of %s", name, qPrintable(window.objectName()));
    return nullptr;
}

// The application as the program starts it: with its interface font.
class InterfaceApplication : public QApplication {
public:
    InterfaceApplication(int& argc, char** argv)
        : QApplication(argc, argv) {
        useInterfaceFont();
    }
};

// The parts of `window` the system sets in another family than the program's
// interface font, each as "name: family"; the parts named in `apart` keep
// fonts of their own.
inline QStringList partsOutsideInterfaceFont(const QWidget& window, const QStringList& apart = {}) {
    QStringList outside;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QString family = QFontInfo(w->font()).family();
        if (family != interfaceFamily() && !apart.contains(w->objectName()))
            outside << (w->objectName().isEmpty()
                            ? QString::fromLatin1(w->metaObject()->className())
                            : w->objectName()) +
                           ": " + family;
    }
    return outside;
}

#define TALFIX_TEST_MAIN(TestClass) TALFIX_TEST_MAIN_ON(InterfaceApplication, TestClass)

// A table's rows as text, the header first: what printouts and files are made of.
inline QList<QStringList> texts(const StringTable& t) {
    QList<QStringList> rows;
    for (int r = 0; r < t.rows(); ++r)
        rows << t.row(r);
    return rows;
}
