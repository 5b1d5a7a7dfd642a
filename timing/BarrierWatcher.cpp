#include "BarrierWatcher.h"

#include "platform/Clock.h"
#include "platform/ModemLines.h"

#include <QTimer>
#include <chrono>

namespace {

// Half a millisecond between two looks: a change is stamped at most that late,
// and no pulse of a millisecond or more goes unseen.
constexpr auto kLookInterval = std::chrono::microseconds(500);
constexpr int kRetryMs = 1000;

} // namespace

BarrierWatcher::BarrierWatcher(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_retryTimer(new QTimer(this)) {
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &BarrierWatcher::retry);
}

BarrierWatcher::~BarrierWatcher() {
    stopWatching();
}

void BarrierWatcher::openPort(int com, const QString& portName) {
    close();
    m_portName = com == 0   ? QStringLiteral("COM1")
                 : com == 1 ? QStringLiteral("COM2")
                 : com == 2 ? portName
                            : QString();
    if (m_portName.isEmpty())
        return;
    m_port.open(m_portName);
    startWatching();
}

void BarrierWatcher::close() {
    m_retryTimer->stop();
    stopWatching();
    m_port.close();
}

bool BarrierWatcher::reconnecting() const {
    return m_retryTimer->isActive();
}

void BarrierWatcher::setModes(int startMode, int finishMode) {
    m_startMode = startMode;
    m_finishMode = finishMode;
}

void BarrierWatcher::startWatching() {
    if (!m_port.isOpen())
        return;
    m_stop = false;
    m_thread = std::thread(&BarrierWatcher::watch, this, m_port.nativeHandle(), ++m_generation);
}

void BarrierWatcher::stopWatching() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// The watching thread: it touches nothing but its own handle, the clock and
// the stop flag, and hands everything else over as queued calls.
void BarrierWatcher::watch(qintptr handle, int generation) {
    ModemLines lines(handle);
    bool first = true;
    quint32 last = 0;
    while (!m_stop) {
        quint32 status = 0;
        QString reason;
        if (!lines.read(status, reason)) {
            QMetaObject::invokeMethod(
                this, [this, reason, generation] { lose(reason, generation); },
                Qt::QueuedConnection);
            return;
        }
        if (first || status != last) {
            const qint64 stamp = m_clock.nowMs();
            first = false;
            last = status;
            QMetaObject::invokeMethod(
                this, [this, status, stamp] { applyChange(status, stamp); }, Qt::QueuedConnection);
        }
        std::this_thread::sleep_for(kLookInterval);
    }
}

void BarrierWatcher::applyChange(quint32 status, qint64 stampMs) {
    m_lines = status;
    for (BarrierCall call : barrierStep(status, m_state, m_startMode, m_finishMode))
        emit fired(call, stampMs);
}

void BarrierWatcher::lose(const QString& reason, int generation) {
    if (generation != m_generation || !m_port.isOpen())
        return; // a port closed or opened anew since
    stopWatching();
    m_port.close();
    m_retryTimer->start();
    emit portLost(reason);
}

void BarrierWatcher::retry() {
    QString reason;
    if (!m_port.tryOpen(m_portName, reason))
        return;
    m_retryTimer->stop();
    startWatching();
    emit portBack();
}

QString BarrierWatcher::stateText() const {
    if (m_portName.isEmpty())
        return QStringLiteral("Lichtschranken: keine Schnittstelle");
    if (isOpen())
        return QStringLiteral("Lichtschranken: %1 verbunden").arg(m_portName);
    if (reconnecting())
        return QStringLiteral("Lichtschranken: %1 getrennt – neuer Versuch jede Sekunde")
            .arg(m_portName);
    return QStringLiteral("Lichtschranken: %1 nicht verbunden").arg(m_portName);
}
