#pragma once

#include "BarrierRules.h"
#include "platform/ModemPort.h"

#include <QObject>
#include <atomic>
#include <thread>

class Clock;
class QTimer;

// The light barriers. A thread of their own reads the port's modem lines
// about 2000 times a second and stamps every change of the status word on
// the race clock the moment it is seen; the changes reach this object in
// the user-interface thread in order, however long that thread was busy,
// and the barrier rules run over them there. A port that stops answering is
// reported once and opened again every second until it answers.
class BarrierWatcher : public QObject {
    Q_OBJECT
public:
    explicit BarrierWatcher(const Clock& clock, QObject* parent = nullptr);
    ~BarrierWatcher() override;

    // COM 0 and 1 are the first two ports, 2 the one named `portName`; any
    // other value none. Throws AppError when the port cannot be opened.
    void openPort(int com, const QString& portName);
    // Stops watching and closes the port; nothing is opened again.
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    // The port watched, or waited for after it was lost; empty when none.
    const QString& portName() const { return m_portName; }
    // The port was lost and is being opened again every second.
    bool reconnecting() const;
    // The port and its state, as the status bar shows it.
    QString stateText() const;

    void setModes(int startMode, int finishMode);
    int startMode() const { return m_startMode; }
    int finishMode() const { return m_finishMode; }
    const BarrierState& state() const { return m_state; }
    // The status word of the last change taken in.
    quint32 lines() const { return m_lines; }

signals:
    // A barrier fired, stamped with the line change that fired it.
    void fired(BarrierCall call, qint64 stampMs);
    void portLost(const QString& reason);
    void portBack();

private:
    void startWatching();
    void stopWatching();
    void watch(qintptr handle, int generation);
    void applyChange(quint32 status, qint64 stampMs);
    void lose(const QString& reason, int generation);
    void retry();

    const Clock& m_clock;
    ModemPort m_port;
    QString m_portName;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_generation = 0;
    QTimer* m_retryTimer;
    BarrierState m_state;
    quint32 m_lines = 0;
    int m_startMode = 0;
    int m_finishMode = 0;
};
