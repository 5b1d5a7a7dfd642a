#pragma once

#include <QDialog>

class QComboBox;

// The start-number dialog of "Ersetzen": a start number picked from the
// participants or typed. The choice is kept from one use to the next.
class StartNumberDialog : public QDialog {
    Q_OBJECT
public:
    explicit StartNumberDialog(QWidget* parent = nullptr);

    // Offers `startNumbers`, keeping the text of the last use; returns the
    // start number confirmed with OK, or nothing when cancelled.
    QString ask(const QStringList& startNumbers);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm();

    QComboBox* m_numberBox;
    QString m_target;
};
