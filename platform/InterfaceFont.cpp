/*
 * Loads the embedded regular and bold faces once and builds the interface's fonts on them. Fonts
 * are made through interfaceFamily(), so the faces are registered before a font asks for them.
 */
#include "InterfaceFont.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <mutex>

namespace {

const QString kFamily = QStringLiteral("Liberation Sans");

// A resource that cannot be opened is passed over silently; interfaceFamily() returns the name all
// the same.
void addFace(const QString& resource) {
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly))
        QFontDatabase::addApplicationFontFromData(file.readAll());
}

} // namespace

QString interfaceFamily() {
    // Faces a system has of the same family (Debian's fonts-liberation2) are
    // the same files; either serves.
    static std::once_flag once;
    std::call_once(once, [] {
        addFace(QStringLiteral(":/font/LiberationSans-Regular.ttf"));
        addFace(QStringLiteral(":/font/LiberationSans-Bold.ttf"));
    });
    return kFamily;
}

QFont interfaceFont(int pixels, bool bold) {
    QFont font(interfaceFamily());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void useInterfaceFont() {
    QFont font = QApplication::font();
    font.setFamilies({interfaceFamily()});
    QApplication::setFont(font);
}
