/*
 * Lays out the information dialog by hand and wires its two controls. Button1 is connected to its
 * click handler; Label1 has no clicked signal, so eventFilter() watches for a mouse release on it.
 * Both handlers run through guarded(), as does loading the picture. The widgets are children of
 * the dialog, which deletes them, so the member pointers own nothing.
 */
#include "Unit6.h"

#include "platform/BuildInfo.h"
#include "platform/ErrorBox.h"
#include "platform/JpegImage.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Information"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    resize(441, 258);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 8, 147, 166);
    Label4 = new QLabel(QStringLiteral("Talfix v.1.0 (30.08.2005)"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(176, 8, 187, 13);
    Label1 = new QLabel(QString::fromLatin1(kMakerWebAddress), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont link(QStringLiteral("Arial"));
    link.setPixelSize(13);
    link.setUnderline(true);
    Label1->setFont(link);
    // Colour and cursor only make the label look like a link; the event filter installed below
    // makes it act like one.
    Label1->setStyleSheet(QStringLiteral("color: blue;"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->move(36, 192);
    // The width depends on the address and the link font, so it is computed here instead of being
    // fixed as for the other widgets.
    Label1->adjustSize();
    Label1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(264, 184, 75, 25);
    // Enter then presses this button.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });

    guarded([this] {
        QFile picture(QStringLiteral(":/info/product.jpg"));
        if (picture.open(QIODevice::ReadOnly))
            Image1->setPixmap(QPixmap::fromImage(decodeJpeg(picture.readAll())));
    });
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    // A release of whichever mouse button counts, not just the left one.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease)
        guarded([this] { Label1Click(); });
    return QDialog::eventFilter(watched, event);
}

// The dialog stays open; a browser that does not start says nothing.
void TForm6::Label1Click() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebAddress))); }

void TForm6::Button1Click() { accept(); }
