/*
 * Builds a small modal dialog once and lets it be asked many times. The constructor lays out the
 * text, both pictures and both buttons at fixed places; ask then sets texts, size, picture and
 * default button anew before it runs the dialog, so nothing from an earlier question remains. yes
 * is the short form for Ja and Nein.
 */
#include "ConfirmDialog.h"

#include "FormBuilder.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

ConfirmDialog::ConfirmDialog(const QString& caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(caption);
    setWindowFlags(fixedDialogFrame(true));
    setFixedSize(230, 109);

    m_text = new QLabel(QStringLiteral("Beenden?"), this);
    m_text->setObjectName(QStringLiteral("Label1"));
    m_text->setFont(interfaceFont(11));
    m_text->move(104, 32);
    m_text->adjustSize();

    m_questionPicture = new QLabel(this);
    m_questionPicture->setObjectName(QStringLiteral("Image1"));
    m_questionPicture->setGeometry(24, 16, 41, 41);
    m_questionPicture->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(41, 41));
    m_informationPicture = new QLabel(this);
    m_informationPicture->setObjectName(QStringLiteral("Image2"));
    m_informationPicture->setGeometry(27, 20, 33, 33);
    m_informationPicture->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(33, 33));

    m_firstButton = new QPushButton(QStringLiteral("Ja"), this);
    m_firstButton->setObjectName(QStringLiteral("Button1"));
    m_firstButton->setGeometry(40, 64, 75, 25);
    m_secondButton = new QPushButton(QStringLiteral("Nein"), this);
    m_secondButton->setObjectName(QStringLiteral("Button2"));
    m_secondButton->setGeometry(136, 64, 75, 25);
    // The numbers become exec()'s result; Escape or the title bar rejects the dialog, which gives
    // 0.
    connect(m_firstButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_secondButton, &QPushButton::clicked, this, [this] { done(2); });
}

int ConfirmDialog::ask(const QString& firstButton, const QString& secondButton, int left,
                       const QString& text, Picture picture, bool secondByDefault) {
    m_firstButton->setText(firstButton);
    m_secondButton->setText(secondButton);
    m_text->move(left, m_text->y());
    m_text->setText(text);
    // The label must take its new size before the dialog's width is worked out from it.
    m_text->adjustSize();
    // A longer question widens the dialog; the buttons stay centred under it.
    const int width = std::max(230, left + m_text->width() + 24);
    setFixedSize(width, 109);
    // Half of the extra width moves both buttons. With left 104 and a text 200 wide, the dialog is
    // 328 wide, the shift 49, and the buttons stand at 89 and 185.
    const int shift = (width - 230) / 2;
    m_firstButton->move(40 + shift, 64);
    m_secondButton->move(136 + shift, 64);
    m_informationPicture->setVisible(picture == Information);
    m_questionPicture->setVisible(picture == Question);
    QPushButton* byDefault = secondByDefault ? m_secondButton : m_firstButton;
    (secondByDefault ? m_firstButton : m_secondButton)->setDefault(false);
    byDefault->setDefault(true);
    // Enter presses the focused button in a dialog, so the focus has to agree with the default.
    byDefault->setFocus();
    // Only after the resize, since the position is computed from the dialog's current width and
    // height.
    centre();
    return exec();
}

// In the middle of the screen the window is on: where the window manager
// puts a new window too, and right even while the window is still being placed.
void ConfirmDialog::centre() {
    const QWidget* over = parentWidget() ? parentWidget()->window() : this;
    const QRect area = over->screen()->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

// Only the first button's 1 counts as yes, so a dialog closed without an answer means no.
bool ConfirmDialog::yes(int left, const QString& question, bool noByDefault) {
    return ask(QStringLiteral("Ja"), QStringLiteral("Nein"), left, question, Question,
               noByDefault) == 1;
}
