#include "StartNumberDialog.h"

#include "platform/ErrorBox.h"
#include "platform/FirstDownPicksFirst.h"

#include "platform/FormBuilder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

StartNumberDialog::StartNumberDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Gleitwerk-Software"));
    setWindowFlags(fixedDialogFrame(false));
    setFixedSize(250, 100);
    auto* caption = new QLabel(QStringLiteral("Ziel Start-Nr.:"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setFont(interfaceFont(15));
    caption->adjustSize();
    caption->move(24, 22);
    m_numberBox = new QComboBox(this);
    m_numberBox->setObjectName(QStringLiteral("ComboBox1"));
    m_numberBox->setAccessibleName(QStringLiteral("Ziel Start-Nr."));
    m_numberBox->setEditable(true);
    m_numberBox->setInsertPolicy(QComboBox::NoInsert);
    // No completion: typing "1" must not become "12", and a kept number must
    // not cost a second Return.
    m_numberBox->setCompleter(nullptr);
    firstDownPicksFirst(m_numberBox);
    m_numberBox->setGeometry(136, 18, 89, 24);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(40, 60, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(136, 60, 75, 25);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString StartNumberDialog::ask(const QStringList& startNumbers) {
    const QString text = m_numberBox->currentText();
    m_numberBox->clear();
    m_numberBox->addItems(startNumbers);
    // The number kept from the last use, chosen in the list where it is there.
    m_numberBox->setCurrentIndex(m_numberBox->findText(text));
    m_numberBox->setEditText(text);
    // "Abbrechen", Esc and the close box write nothing, and what was typed is
    // not kept: the next use offers the number confirmed last.
    if (exec() == QDialog::Accepted)
        return m_target;
    m_numberBox->setEditText(m_target);
    return QString();
}

void StartNumberDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_numberBox->setFocus();
}

void StartNumberDialog::confirm() {
    m_target = m_numberBox->currentText();
    accept();
}
