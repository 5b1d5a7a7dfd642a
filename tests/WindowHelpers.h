#pragma once

#include "TestSupport.h"
#include "app/MainWindow.h"
#include "platform/ConfirmDialog.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

// Answers the confirmation dialog with its first or second button; `asked`
// gets its text, buttons and picture.
inline void answerConfirmation(bool first, QString* asked = nullptr) {
    onModal(
        [first, asked](QWidget* w) {
            auto* dialog = qobject_cast<ConfirmDialog*>(w);
            QVERIFY(dialog);
            if (asked)
                *asked = part<QLabel>(*dialog, "Label1")->text() + "|" +
                         part<QPushButton>(*dialog, "Button1")->text() + "|" +
                         part<QPushButton>(*dialog, "Button2")->text() + "|" +
                         (part<QLabel>(*dialog, "Image1")->isHidden() ? "info" : "question");
            (first ? part<QPushButton>(*dialog, "Button1") : part<QPushButton>(*dialog, "Button2"))
                ->click();
        },
        &ConfirmDialog::staticMetaObject);
}

// Answers the next error box and keeps its text.
inline void answerErrorBox(QString* text) {
    onModal(
        [text](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            *text = box->text();
            box->accept();
        },
        &QMessageBox::staticMetaObject);
}

// Answers the next notice beside the table (a message that is not modal) and
// keeps its text; `name` is its object name.
inline void answerNotice(QString* text, const QString& name = "Notice") {
    auto* timer = new QTimer;
    timer->setInterval(5);
    const QByteArray owner = QTest::currentTestFunction();
    QObject::connect(timer, &QTimer::timeout, [timer, text, name, owner] {
        if (owner != QTest::currentTestFunction()) {
            timer->deleteLater();
            return;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || box->objectName() != name || !box->isVisible() || box->isModal())
                continue;
            timer->deleteLater();
            *text = box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
    });
    timer->start();
}

inline int visibleNotices(const QString& name = "Notice") {
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += top->objectName() == name && top->isVisible();
    return shown;
}

// Shows the starter list and closes it, answering "Ja" to its question:
// Start becomes available.
inline void openStarterList(MainWindow& w) {
    onModal([](QWidget* d) {
        answerConfirmation(true);
        qobject_cast<QDialog*>(d)->reject();
    });
    part<QPushButton>(w, "BitBtn1")->click();
}

// Start available and both barriers free.
inline void makeReady(MainWindow& w) {
    openStarterList(w);
    part<QToolButton>(w, "LS1_2")->click();
    part<QToolButton>(w, "LS2_2")->click();
}

// The main window and its dialogs on fresh settings (and `settings` stored
// before it starts), shown, with the tick stopped: such tests tick by hand.
inline std::unique_ptr<MainWindow> openMainWindow(Clock& clock, const QVariantMap& settings = {}) {
    resetSettings();
    QSettings stored = testSettings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        stored.setValue(it.key(), it.value());
    stored.sync();
    auto w = std::make_unique<MainWindow>(clock);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("the main window did not show");
    QCoreApplication::processEvents();
    part<QTimer>(*w, "Timer1")->stop();
    return w;
}

// Answers the next file dialog with `path` typed into its name field, as a
// user would (the dialog's own selectFile() waits for the folder to be
// read), confirming a replacement; an empty path cancels it.
inline void answerFileDialog(const QString& path) {
    onModal(
        [path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            // A reused dialog may still have the file chosen last selected in its
            // list, which would win over the typed name: the typed name alone counts.
            for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
                if (view->selectionModel())
                    view->selectionModel()->clearSelection();
            name->setText(path);
            if (dialog->acceptMode() == QFileDialog::AcceptSave && QFile::exists(path))
                onModal(
                    [](QWidget* ask) { // "already exists; replace it?"
                        auto* box = qobject_cast<QMessageBox*>(ask);
                        QVERIFY(box);
                        box->button(QMessageBox::Yes)->click();
                    },
                    &QMessageBox::staticMetaObject);
            static_cast<QDialog*>(dialog)->accept();
        },
        &QFileDialog::staticMetaObject);
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The protocol of `rows` with `numbers` offered for the finish, as a starter
// list hands it over.
inline void setProtocol(MainWindow& w, const QList<QStringList>& rows, const QStringList& numbers) {
    w.recorder().record(RaceEvents::NewProtocol{NewProtocolKind::StartersTakenOver,
                                                "Starterliste übernommen", protocolHeader(),
                                                protocolRows(rows), numbers, w.race().title()});
}

// What a user works: buttons, fields, lists, and what shows a hand to be clicked.
inline bool isControl(const QWidget* c) {
    if (qobject_cast<const QScrollBar*>(c) || qobject_cast<const QHeaderView*>(c))
        return false;
    return qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QLineEdit*>(c) ||
           qobject_cast<const QComboBox*>(c) || qobject_cast<const QAbstractSpinBox*>(c) ||
           qobject_cast<const QAbstractSlider*>(c) || qobject_cast<const QAbstractItemView*>(c) ||
           qobject_cast<const QTextEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c) ||
           (c->testAttribute(Qt::WA_SetCursor) && c->cursor().shape() == Qt::PointingHandCursor);
}

// A part of another control (a combo box's field, a list's editor) or of Qt's own.
inline bool isInnerPart(const QWidget* c, const QWidget& window) {
    if (c->objectName().startsWith("qt_"))
        return true;
    for (const QWidget* p = c->parentWidget(); p && p != &window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

// The controls of `window` (not of the windows it owns) that a screen reader
// would have nothing to say for: neither a text of their own nor an accessible name.
inline QStringList unnamedControls(const QWidget& window) {
    QStringList unnamed;
    for (const QWidget* c : window.findChildren<QWidget*>()) {
        if (c->window() != &window || !isControl(c) || isInnerPart(c, window))
            continue;
        const auto* button = qobject_cast<const QAbstractButton*>(c);
        const auto* label = qobject_cast<const QLabel*>(c);
        const bool named = !c->accessibleName().isEmpty() ||
                           (button && !button->text().isEmpty()) ||
                           (label && !label->text().isEmpty());
        if (!named)
            unnamed << window.objectName() + "/" +
                           (c->objectName().isEmpty() ? c->metaObject()->className()
                                                      : c->objectName());
    }
    return unnamed;
}
