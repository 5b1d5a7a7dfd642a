/*
 * Registers the font from the resources and keeps its id, where -1 means that nothing is
 * registered.
 */
#include "DisplayFont.h"

#include "AppError.h"

#include <QFile>
#include <QFontDatabase>

QString DisplayFont::install() {
    remove(); // a second install must not leave the first one behind
    QFile file(QStringLiteral(":/font/LCD2.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Die Schrift der Zeitanzeige kann nicht gelesen werden"));
    m_id = QFontDatabase::addApplicationFontFromData(file.readAll());
    if (m_id < 0)
        throw AppError(
            QStringLiteral("Die Schrift der Zeitanzeige kann nicht eingerichtet werden"));
    // Gives an empty name if the font lists no family.
    return QFontDatabase::applicationFontFamilies(m_id).value(0);
}

void DisplayFont::remove() {
    if (m_id >= 0)
        QFontDatabase::removeApplicationFont(m_id);
    // Resetting the id makes a repeated call, such as the destructor's, harmless.
    m_id = -1;
}
