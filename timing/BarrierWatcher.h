#pragma once

#include "BarrierRules.h"
#include "platform/ModemLines.h"
#include "platform/ModemPort.h"

#include <QObject>
#include <atomic>
#include <mutex>
#include <thread>

class Clock;
class QTimer;

// The light barriers. A thread of their own, at real-time priority where the
// system allows it, stamps every change of the port's modem lines on the race
// clock the moment it is seen. Where the driver can, the thread sleeps until
// the driver reports an edge and reads the driver's edge counts, so that no
// pulse is lost however late it runs; elsewhere it reads the lines every half
// millisecond. Every stamp carries its uncertainty: how late the change may
// have been seen. The changes reach this object in the user-interface thread
// in order, however long that thread was busy, and the barrier rules run over
// them there. A port that stops answering is reported once and opened again
// every second until it answers.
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
    // With several cars on the course: a start only where the start line changes.
    void setStartOnChangeOnly(bool on) { m_state.startOnChangeOnly = on; }
    int startMode() const { return m_startMode; }
    int finishMode() const { return m_finishMode; }
    const BarrierState& state() const { return m_state; }
    // The status word of the last change taken in.
    quint32 lines() const { return m_lines; }
    // How the lines are watched and at which priority, once the thread has
    // begun; empty before.
    const QString& way() const { return m_way; }

signals:
    // A barrier fired, stamped with the line change that fired it; the change
    // happened at most `uncertaintyMs` before the stamp.
    void fired(BarrierCall call, qint64 stampMs, int uncertaintyMs);
    void portLost(const QString& reason);
    void portBack();
    void wayChanged(const QString& way);

private:
    struct Watch;
    struct Seen {
        quint32 status = 0;
        ModemLines::Counts counts;
    };
    void startWatching();
    void stopWatching();
    void watch(qintptr handle, int generation);
    bool watchEdges(Watch& w);
    bool lookCounted(Watch& w, qint64 stamp, int uncertaintyMs);
    void pollLines(Watch& w);
    bool readStatus(Watch& w, quint32& status);
    void look(Watch& w, quint32 status, qint64 stamp, const ModemLines::Counts* counts,
              int uncertaintyMs);
    void applyChange(quint32 status, qint64 stampMs, int uncertaintyMs);
    void announce(const QString& way, int generation);
    void lose(const QString& reason, int generation);
    void retry();
    void safetyLook();

    const Clock& m_clock;
    ModemPort m_port;
    QString m_portName;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{true};
    int m_generation = 0;
    QTimer* m_retryTimer;
    QTimer* m_safetyTimer;
    std::mutex m_seenMutex;
    Seen m_seen; // by the watching thread's last look
    QString m_way;
    BarrierState m_state;
    quint32 m_lines = 0;
    int m_startMode = 0;
    int m_finishMode = 0;
};
