#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Windows that come up beside the timing table without being asked for at
// that moment: a notice of work done in the background, a question that can
// wait. They are not modal and take neither the focus nor the keys: a start
// or a finish is never held up by one. `passRunKeys` lets the table's run
// keys act from them too, for when the operator has clicked into one.
using PassRunKeys = std::function<void(QWidget* beside)>;

// A notice: read, then closed with "OK".
QDialog* showNoticeBeside(QWidget* table, const QString& title, const QString& text,
                          const QString& objectName, const PassRunKeys& passRunKeys);

// Asks for a password or secret key without stopping the table: `answered`
// gets what was typed, or nothing when the operator declined.
QDialog* askSecretBeside(QWidget* table, const QString& title, const QString& question,
                         std::function<void(const QString& secret)> answered,
                         const PassRunKeys& passRunKeys);
