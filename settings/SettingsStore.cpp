#include "SettingsStore.h"

#include "platform/AppError.h"

#include <QStringList>
#include <limits>

namespace {

struct Default {
    const char* name;
    QVariant value;
};

// In the order in which a fresh key gets them.
const Default kDefaults[] = {
    {"Color1", 255},                      // red: the running time
    {"Color2", 65535},                    // yellow: the last result
    {"Color3", 0},                        // black: the display
    {"COM", 0},                           // COM1
    {"Kind", 0},                          // start barrier "Ein"
    {"Kind2", 0},                         // finish barrier "Ein"
    {"Titul", "Titul:"}, {"LivePort", 0}, // live results off
};

AppError invalidType(const QString& name) {
    return AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

} // namespace

SettingsStore::SettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Talfix")) {}

void SettingsStore::ensureDefaults() {
    m_settings.sync(); // see what another program wrote since
    for (const Default& d : kDefaults) {
        const QString name = QString::fromLatin1(d.name);
        if (!m_settings.contains(name))
            m_settings.setValue(name, d.value);
    }
    flush();
}

int SettingsStore::readInt(const QString& name) const {
    const QVariant v = m_settings.value(name);
    // A 32-bit value: a colour may have been stored unsigned.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
        throw invalidType(name);
    return int(qint32(quint32(n)));
}

QString SettingsStore::readString(const QString& name) const {
    const QVariant v = m_settings.value(name);
    if (!v.isValid())
        return QString();
    // A title with a comma, typed into the file by hand without quotes, comes
    // back as a list; it is still the text that was typed.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        throw invalidType(name);
    return v.toString();
}

void SettingsStore::writeInt(const QString& name, int value) {
    m_settings.setValue(name, value);
    flush();
}

void SettingsStore::writeString(const QString& name, const QString& value) {
    m_settings.setValue(name, value);
    flush();
}

void SettingsStore::flush() {
    m_settings.sync();
    if (m_settings.status() == QSettings::AccessError)
        throw AppError(
            QStringLiteral("Failed to write the settings to '%1'").arg(m_settings.fileName()));
}
