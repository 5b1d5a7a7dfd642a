#include "ModemPort.h"

#include "AppError.h"

namespace {

AppError portStateError(const QSerialPort& port, const QString& location) {
    QString reason = port.errorString();
    if (port.error() == QSerialPort::PermissionError)
        reason += QStringLiteral(" – der Benutzer braucht Zugriff auf die Schnittstelle "
                                 "(unter Linux: Mitglied der Gruppe „dialout“)");
    return AppError(QStringLiteral("Error setting port state (%1: %2)")
                        .arg(location, reason));
}

} // namespace

QString serialPortLocation(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    if (name == QLatin1String("COM1"))
        return QStringLiteral("/dev/ttyS0");
    if (name == QLatin1String("COM2"))
        return QStringLiteral("/dev/ttyS1");
    return name;
#endif
}

void ModemPort::open(const QString& name) {
    close();
    const QString location = serialPortLocation(name);
    m_port.setPortName(location);
    if (!m_port.open(QIODevice::ReadWrite))
        throw portStateError(m_port, location);
    if (!m_port.setBaudRate(QSerialPort::Baud9600) || !m_port.setDataBits(QSerialPort::Data8) ||
        !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop)) {
        const AppError error = portStateError(m_port, location);
        m_port.close();
        throw error;
    }
    // No data is expected; keep what arrives anyway small.
    m_port.setReadBufferSize(512);
    if (!m_port.clear()) {
        m_port.close();
        return;
    }
    m_port.setDataTerminalReady(true);
}

void ModemPort::close() {
    if (m_port.isOpen())
        m_port.close();
}

std::optional<quint32> ModemPort::status() {
    if (!m_port.isOpen())
        return std::nullopt;
    m_port.clearError();
    const QSerialPort::PinoutSignals lines = m_port.pinoutSignals();
    if (m_port.error() != QSerialPort::NoError)
        return std::nullopt;
    quint32 word = 0;
    if (lines & QSerialPort::ClearToSendSignal)
        word |= kCtsOn;
    if (lines & QSerialPort::DataSetReadySignal)
        word |= kDsrOn;
    if (lines & QSerialPort::RingIndicatorSignal)
        word |= kRingOn;
    if (lines & QSerialPort::DataCarrierDetectSignal)
        word |= kCarrierOn;
    return word;
}
