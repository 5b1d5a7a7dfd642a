#pragma once

#include <QObject>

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

    // Opens the stored port; the status bar follows also when it cannot be opened.
    void openStoredPort();

private:
    void show();

    BarrierWatcher& m_watcher;
    const SettingsStore& m_settings;
    QLabel* m_label;
};
