#pragma once

#include "protocol/Ranking.h"
#include "protocol/StartOrder.h"
#include "publish/UploadTarget.h"

#include <QColor>
#include <QObject>
#include <QSettings>
#include <QString>

// The program's stored values, one accessor each, under the user's "Talfix" key
// (HKCU\Software\Talfix on Windows, Talfix.conf in the user's config folder
// elsewhere). Every failure throws AppError. The program keeps one; a
// value is written, and changed() said, only when it changes.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    explicit SettingsStore(QObject* parent = nullptr);

    // Writes the default of every value that is missing; present values stay
    // as they are, whatever their type.
    void ensureDefaults();

    // The colours of the running time, the last time and the display.
    QColor runningColour() const;
    void setRunningColour(const QColor& colour);
    QColor lastTimeColour() const;
    void setLastTimeColour(const QColor& colour);
    QColor displayColour() const;
    void setDisplayColour(const QColor& colour);
    // The barriers' port: 0 the first serial port, 1 the second, 2 the one
    // portName() names, any other value none.
    int port() const;
    void setPort(int port);
    QString portName() const;
    void setPortName(const QString& name);
    // The barriers' modes, as the settings dialog lists them.
    int startMode() const;
    void setStartMode(int mode);
    int finishMode() const;
    void setFinishMode(int mode);
    QString title() const;
    void setTitle(const QString& title);
    // The TCP port of the live results; 0: off.
    int livePort() const;
    void setLivePort(int port);
    // How equal totals are placed, in the protocol and every output alike.
    TieRule ties() const;
    void setTies(TieRule ties);
    // Several cars on the course at once; one when not set.
    bool severalCars() const;
    void setSeveralCars(bool on);
    // The start order of Lauf2 with several cars; the starter list's when not set.
    StartOrder startOrder() const;
    void setStartOrder(StartOrder order);
    // Where the results are published to the web; the secret is not among
    // them (the system's credential store keeps it), nor a password in the address.
    PublishSettings publishSettings() const;
    void setPublishSettings(const PublishSettings& settings);
    // How many places of each class get a certificate; 3 when not set.
    int certificatePlaces() const;
    // The folder a file dialog was last used in; empty before the first.
    QString lastFolder() const;
    void setLastFolder(const QString& folder);

    // A value by its stored name, as another program may have written it.
    int readInt(const QString& name) const;
    // A missing string value reads as the empty text.
    QString readString(const QString& name) const;

signals:
    void changed();

private:
    void writeValue(const QString& name, const QVariant& value);
    void writeInt(const QString& name, int value);
    void writeString(const QString& name, const QString& value);
    void flush();

    mutable QSettings m_settings;
};
