#include "GermanTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void useGermanTexts() {
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    // Qt's base texts, those of its help widgets (search, result counts) and
    // the serial port's reasons.
    for (const QString& catalogue :
         {QStringLiteral("qtbase"), QStringLiteral("qt_help"), QStringLiteral("qtserialport")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(german, catalogue, QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}
