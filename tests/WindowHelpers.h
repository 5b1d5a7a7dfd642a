#pragma once

#include "TestSupport.h"
#include "timing/Unit1.h"
#include "timing/Unit3.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// Answers the confirmation dialog with its first or second button; `asked`
// gets its text, buttons and picture.
inline void answerConfirmation(bool first, QString* asked = nullptr) {
    onModal([first, asked](QWidget* w) {
        auto* dialog = qobject_cast<TForm3*>(w);
        QVERIFY(dialog);
        if (asked)
            *asked = dialog->Label1->text() + "|" + dialog->Button1->text() + "|" +
                     dialog->Button2->text() + "|" +
                     (dialog->Image1->isHidden() ? "info" : "question");
        (first ? dialog->Button1 : dialog->Button2)->click();
    });
}

// Shows the starter list and closes it, answering "Ja" to its question:
// Start becomes available.
inline void openStarterList(TForm1& w) {
    onModal([](QWidget* d) {
        answerConfirmation(true);
        qobject_cast<QDialog*>(d)->reject();
    });
    w.BitBtn1->click();
}

// Start available and both barriers free.
inline void makeReady(TForm1& w) {
    openStarterList(w);
    w.LS1_2->click();
    w.LS2_2->click();
}
