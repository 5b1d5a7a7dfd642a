/*
 * Keeps the barriers' port in step with the stored settings, and the label in step with the
 * watcher. applyStored() hands the settings to the watcher and remembers them in m_applied;
 * storedChanged() compares a fresh reading with that copy. Between such calls the watcher's
 * signals refresh the label.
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
        show();
        showNotice(QStringLiteral("Lichtschranken: Verbindung zur Schnittstelle %1 verloren (%2).")
                       .arg(m_watcher.portName(), reason));
    });
    connect(&watcher, &BarrierWatcher::portBack, this, &BarrierStatus::show);
    connect(&watcher, &BarrierWatcher::wayChanged, this, &BarrierStatus::show);
}

BarrierStatus::Setup BarrierStatus::stored() const {
    const int com = m_settings.port();
    // For 0 and 1 the stored name is left out, so a different name there doesn't count as a
    // change.
    return {com, com == 0 || com == 1 ? QString() : m_settings.portName(), m_settings.startMode(),
            m_settings.finishMode()};
}

bool BarrierStatus::storedChanged() const {
    return !m_applied || stored() != *m_applied;
}

// A port opened again can miss a pulse meanwhile: it stays open when only the modes change.
void BarrierStatus::applyStored() {
    const Setup next = stored();
    m_watcher.setModes(next.startMode, next.finishMode);
    const bool samePort =
        m_applied && m_applied->com == next.com && m_applied->portName == next.portName;
    // Set after samePort has compared with the old value, and before the opening, so it holds the
    // settings last asked for even if openPort() throws.
    m_applied = next;
    if (samePort && (m_watcher.isOpen() || m_watcher.reconnecting()))
        return;
    // The guard also runs when an exception leaves openPort(), so the label follows a failed
    // opening too.
    const auto showState = qScopeGuard([this] { show(); });
    m_watcher.openPort(next.com, next.portName);
}

void BarrierStatus::show() {
    m_label->setText(m_watcher.stateText());
}
