/*
 * Shows a message in a modal box, over the active window if there is one.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

QString errorBoxText(const QString& message) {
    // Empty text stays empty, and a full stop is not doubled.
    if (message.isEmpty() || message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

void showErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    errorBoxText(message), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
