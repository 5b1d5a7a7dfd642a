#include "DeskQuestions.h"

#include "platform/ConfirmDialog.h"
#include "timing/TimingDesk.h"

void askThrough(ConfirmDialog& confirm, TimingDesk& desk) {
    desk.setClearQuestion([&confirm] {
        return confirm.ask(QStringLiteral("OK"), QStringLiteral("Abbrechen"), 72,
                           QStringLiteral("Protokoll wird gelöscht!"),
                           ConfirmDialog::Information) == 1;
    });
    // A booked time is worth more than a keystroke: "Nein" is the default.
    desk.setTimeQuestion([&confirm](const QString& q) { return confirm.yes(72, q, true); });
    // Keeping is the default, and closing the question keeps too.
    desk.setRemoveQuestion([&confirm](const QString& q) {
        return confirm.ask(QStringLiteral("Entfernen"), QStringLiteral("Behalten"), 72, q,
                           ConfirmDialog::Question, true) == 1;
    });
}
