#pragma once

#include "BarrierStep.h"
#include "platform/ModemPort.h"

// The light barriers: the port whose modem lines they switch, and what they
// remember between two looks at it.
class BarrierWatcher {
public:
    // COM 0 and 1 are the first two ports, 2 the one named `portName`; any
    // other value none. Throws AppError when the port cannot be opened.
    void openPort(int com, const QString& portName);
    void close() { m_port.close(); }
    bool isOpen() const { return m_port.isOpen(); }

    void setModes(int startMode, int finishMode);
    int startMode() const { return m_startMode; }
    int finishMode() const { return m_finishMode; }

    // One look at the lines: the calls they make now. Without a readable
    // port there is no status word and the barriers keep their state.
    QList<BarrierCall> look();
    const BarrierState& state() const { return m_state; }

private:
    ModemPort m_port;
    BarrierState m_state;
    int m_startMode = 0;
    int m_finishMode = 0;
};
