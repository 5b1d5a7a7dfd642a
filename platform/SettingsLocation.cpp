/*
 * Returns a QSettings built in place for the caller, since a QObject cannot be copied.
 */
#include "SettingsLocation.h"

QSettings programSettings() {
#ifdef Q_OS_WIN
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Talfix"),
                     QSettings::NativeFormat);
#else
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Talfix"));
#endif
}
