/*
 * Builds windows that stay open while the table goes on working. Both public functions create the
 * window as a child of the table and pass it to showBeside(), which doesn't wait for it to be
 * closed; the answer to a question comes later, through the dialog's finished signal. The windows
 * delete themselves on closing, so the returned pointer is good only until then.
 */
#include "BesideWindows.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void showBeside(QDialog* window, const PassRunKeys& passRunKeys) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setModal(false);
    // Done before show(), so the keys are passed on from the moment the window is visible. An
    // empty function is skipped, since calling one would throw std::bad_function_call.
    if (passRunKeys)
        passRunKeys(window);
    window->show();
}

} // namespace

QDialog* showNoticeBeside(QWidget* table, const QString& title, const QString& text,
                          const QString& objectName, const PassRunKeys& passRunKeys) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, table);
    box->setObjectName(objectName);
    showBeside(box, passRunKeys);
    return box;
}

QDialog* askSecretBeside(QWidget* table, const QString& title, const QString& question,
                         std::function<void(const QString& secret)> answered,
                         const PassRunKeys& passRunKeys) {
    auto* dialog = new QDialog(table);
    dialog->setObjectName(QStringLiteral("SecretPrompt"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(question, dialog);
    layout->addWidget(label);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("SecretEdit"));
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(title);
    label->setBuddy(field);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Answered once, however the window is left; it goes with the answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [field, answered](int result) {
        // OK with an empty field hands over the same empty string as Abbrechen, so the receiver
        // can't tell the two apart.
        answered(result == QDialog::Accepted ? field->text() : QString());
    });
    showBeside(dialog, passRunKeys);
    return dialog;
}
