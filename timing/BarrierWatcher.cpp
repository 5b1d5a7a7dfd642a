#include "BarrierWatcher.h"

void BarrierWatcher::openPort(int com, const QString& portName) {
    if (com == 0)
        m_port.open(QStringLiteral("COM1"));
    else if (com == 1)
        m_port.open(QStringLiteral("COM2"));
    else if (com == 2 && !portName.isEmpty())
        m_port.open(portName);
}

void BarrierWatcher::setModes(int startMode, int finishMode) {
    m_startMode = startMode;
    m_finishMode = finishMode;
}

QList<BarrierCall> BarrierWatcher::look() {
    const auto status = m_port.status();
    if (!status)
        return {};
    return barrierStep(*status, m_state, m_startMode, m_finishMode);
}
