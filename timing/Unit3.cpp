/*
 * Builds one small modal dialog that is reused for different questions. The constructor creates
 * both pictures and both buttons with initial texts; ask() then replaces the texts, shows one
 * picture and blocks in exec() until the dialog ends. The buttons end it with 1 or 2, and that
 * number is what the caller gets back.
 */
#include "Unit3.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Gleitwerk-Software"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(230, 109);

    Label1 = new QLabel(QStringLiteral("Beenden?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    Label1->setFont(font);
    Label1->move(104, 32);
    Label1->adjustSize();

    // Both pictures lie almost on the same spot, so ask() must show one and hide the other.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(24, 16, 41, 41);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(41, 41));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(27, 20, 33, 33);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(33, 33));

    Button1 = new QPushButton(QStringLiteral("Ja"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 64, 75, 25);
    Button2 = new QPushButton(QStringLiteral("Nein"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(136, 64, 75, 25);
    // Closing by the title bar yields 0 instead, so callers compare with 1.
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
}

int TForm3::ask(const QString& button1, const QString& button2, int left, const QString& text,
                Picture picture) {
    Button1->setText(button1);
    Button2->setText(button2);
    // Only the left edge changes: 104 suits the short "Beenden?", 72 a longer line.
    Label1->move(left, Label1->y());
    Label1->setText(text);
    Label1->adjustSize();
    Image2->setVisible(picture == Information);
    Image1->setVisible(picture == Question);
    // Set on each call, since focus may still be on the second button from last time.
    Button1->setDefault(true);
    Button1->setFocus();
    return exec();
}
