/*
 * Keeps a label in step with the watcher's state: each of the three signals, and the opening of
 * the stored port, leads to show(), which asks the watcher for its text anew.
 */
#include "BarrierStatus.h"

#include "platform/AppError.h"
#include "platform/ErrorBox.h"
#include "settings/SettingsStore.h"
#include "timing/BarrierWatcher.h"

#include <QLabel>
#include <QScopeGuard>

BarrierStatus::BarrierStatus(BarrierWatcher& watcher, const SettingsStore& settings, QLabel* label,
                             QObject* parent)
    : QObject(parent)
    , m_watcher(watcher)
    , m_settings(settings)
    , m_label(label) {
    // Timing goes on by key and button; the watcher opens the port again once it answers.
    connect(&watcher, &BarrierWatcher::portLost, this, [this](const QString& reason) {
        // The label comes first, so it tells of the loss while the box is up.
        show();
        showErrorBox(
            QStringLiteral("Lichtschranken: Verbindung zur Schnittstelle %1 verloren (%2).")
                .arg(m_watcher.portName(), reason));
    });
    connect(&watcher, &BarrierWatcher::portBack, this, &BarrierStatus::show);
    connect(&watcher, &BarrierWatcher::wayChanged, this, &BarrierStatus::show);
}

void BarrierStatus::openStoredPort() {
    const int com = m_settings.port();
    const QString name = com == 0 || com == 1 ? QString() : m_settings.portName();
    // Set up before openPort(), so show() runs on leaving even when that throws; the exception
    // still goes on to the caller.
    const auto showState = qScopeGuard([this] { show(); });
    m_watcher.openPort(com, name);
}

void BarrierStatus::show() {
    m_label->setText(m_watcher.stateText());
}
