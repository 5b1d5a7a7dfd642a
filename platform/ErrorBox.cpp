/*
 * Shows messages in a modal box, or passes notices to an installed presenter; both ways the text
 * goes through errorBoxText first.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

QString errorBoxText(const QString& message) {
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

namespace {

// Created at the first call, so it is ready whenever a presenter is set or a notice comes.
NoticePresenter& noticePresenter() {
    static NoticePresenter presenter;
    return presenter;
}

} // namespace

void setNoticePresenter(NoticePresenter presenter) {
    noticePresenter() = std::move(presenter);
}

void showNotice(const QString& message) {
    // An empty presenter tests false, as before any is installed.
    if (noticePresenter())
        noticePresenter()(errorBoxText(message));
    else
        showErrorBox(message);
}
