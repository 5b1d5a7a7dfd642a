/*
 * Places its widgets at fixed positions and loads the picture from the program's resources. The
 * web link is a plain label: the dialog installs itself as the label's event filter and opens the
 * address when a mouse button is released over it.
 */
#include "InfoDialog.h"

#include "platform/BuildInfo.h"
#include "platform/ErrorBox.h"
#include "platform/InterfaceFont.h"
#include "platform/JpegImage.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

InfoDialog::InfoDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Information"));
    setFont(interfaceFont(11));
    resize(441, 258);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(16, 8, 147, 166);
    auto* version = new QLabel(QStringLiteral("Talfix v.1.0 (30.08.2005)"), this);
    version->setObjectName(QStringLiteral("Label4"));
    version->setGeometry(176, 8, 187, 13);
    m_webLink = new QLabel(QString::fromLatin1(kMakerWebAddress), this);
    m_webLink->setObjectName(QStringLiteral("Label1"));
    QFont link = interfaceFont(13);
    link.setUnderline(true);
    m_webLink->setFont(link);
    m_webLink->setStyleSheet(QStringLiteral("color: blue;"));
    m_webLink->setCursor(Qt::PointingHandCursor);
    m_webLink->move(36, 192);
    // Comes after text and font are set, so that the area that takes the click fits the underlined
    // text.
    m_webLink->adjustSize();
    m_webLink->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(264, 184, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // If the resource cannot be opened, the label just stays empty and the dialog still works.
    guarded([picture] {
        QFile jpeg(QStringLiteral(":/info/product.jpg"));
        if (jpeg.open(QIODevice::ReadOnly))
            picture->setPixmap(QPixmap::fromImage(decodeJpeg(jpeg.readAll())));
    });
}

bool InfoDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on to the base class even after it opened the site, so the label still
    // receives it.
    if (watched == m_webLink && event->type() == QEvent::MouseButtonRelease)
        guarded([this] { openWebSite(); });
    return QDialog::eventFilter(watched, event);
}

// The dialog stays open; a browser that does not start says nothing.
void InfoDialog::openWebSite() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebAddress)));
}
