#pragma once

#include <QSettings>
#include <QString>

// The program's seven stored values, under the user's "Talfix" key
// (HKCU\Software\Talfix on Windows, Talfix.conf in the user's config folder
// elsewhere). Every failure throws AppError.
class SettingsStore {
public:
    SettingsStore();

    // Writes the default of every value that is missing; present values stay
    // as they are, whatever their type.
    void ensureDefaults();

    int readInt(const QString& name) const;
    // A missing string value reads as the empty text.
    QString readString(const QString& name) const;
    void writeInt(const QString& name, int value);
    void writeString(const QString& name, const QString& value);

private:
    void flush();

    mutable QSettings m_settings;
};
