#pragma once

#include <QObject>
#include <QString>
#include <optional>

class BarrierWatcher;
class QLabel;
class SettingsStore;

// The light barriers' port as the window keeps it: opened as the settings
// name it, its state in the status bar, a lost port said once.
class BarrierStatus : public QObject {
    Q_OBJECT
public:
    BarrierStatus(BarrierWatcher& watcher, const SettingsStore& settings, QLabel* label,
                  QObject* parent = nullptr);

    // The stored port and barrier modes taken into use: the port opened again
    // only where it changed; the status bar follows also when it cannot be opened.
    void applyStored();
    // The stored port or modes differ from those in use.
    bool storedChanged() const;

private:
    struct Setup {
        int com = -1;
        QString portName;
        int startMode = 0, finishMode = 0;
        bool operator==(const Setup&) const = default;
    };
    Setup stored() const;
    void show();

    BarrierWatcher& m_watcher;
    const SettingsStore& m_settings;
    QLabel* m_label;
    std::optional<Setup> m_applied;
};
