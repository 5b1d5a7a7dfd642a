/*
 * Opens a serial port through QSerialPort and reports its input lines. tryOpen runs in a fixed
 * order: close the former port, open, configure, clear, then raise DTR and ask for low latency.
 * Later status() reads the lines through a short-lived ModemLines on the port's handle.
 */
#include "ModemPort.h"

#include "ModemLines.h"

#include <QSerialPortInfo>

namespace {

// Qt's reasons come in English: the common ones in German.
QString germanReason(const QSerialPort& port) {
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Die Schnittstelle ist nicht vorhanden");
    case QSerialPort::PermissionError:
        return QStringLiteral("Zugriff verweigert");
    case QSerialPort::OpenError:
        return QStringLiteral("Die Schnittstelle ist schon geöffnet");
    case QSerialPort::NotOpenError:
        return QStringLiteral("Die Schnittstelle ist nicht geöffnet");
    case QSerialPort::ResourceError:
        return QStringLiteral("Die Schnittstelle ist nicht mehr verfügbar");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("Die Schnittstelle unterstützt das nicht");
    default:
        return port.errorString();
    }
}

// For COM1 without permission the text names /dev/ttyS0 and "Zugriff verweigert", followed by the
// hint about the group.
QString portStateError(const QSerialPort& port, const QString& location) {
    QString reason = germanReason(port);
    if (port.error() == QSerialPort::PermissionError)
        reason += QStringLiteral(" – der Benutzer braucht Zugriff auf die Schnittstelle "
                                 "(unter Linux: Mitglied der Gruppe „dialout“)");
    return QStringLiteral("Die Schnittstelle kann nicht eingestellt werden (%1: %2)")
        .arg(location, reason);
}

} // namespace

QString serialPortLocation(const QString& name) {
    if (name == QLatin1String("COM1"))
        return QStringLiteral("/dev/ttyS0");
    if (name == QLatin1String("COM2"))
        return QStringLiteral("/dev/ttyS1");
    // A location such as "/dev/ttyUSB0" passes through unchanged.
    return name;
}

QList<SerialPortEntry> availableSerialPorts() {
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        ports << SerialPortEntry{port.portName(), port.systemLocation()};
    return ports;
}

bool ModemPort::tryOpen(const QString& name, QString& reason) {
    // The former port is gone even when opening the new one fails.
    close();
    const QString location = serialPortLocation(name);
    m_port.setPortName(location);
    if (!m_port.open(QIODevice::ReadWrite)) {
        reason = portStateError(m_port, location);
        return false;
    }
    // The chain stops at the first setting refused, so the error reported belongs to that setting.
    if (!m_port.setBaudRate(QSerialPort::Baud9600) || !m_port.setDataBits(QSerialPort::Data8) ||
        !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop)) {
        // Built before closing, since closing a QIODevice may reset the error string that
        // germanReason falls back on.
        reason = portStateError(m_port, location);
        m_port.close();
        return false;
    }
    // No data is expected; keep what arrives anyway small.
    m_port.setReadBufferSize(512);
    // `reason` stays untouched here, so open(), which passes an empty one, returns without
    // throwing; isOpen() then tells the caller.
    if (!m_port.clear()) {
        m_port.close();
        return false; // closed without a message
    }
    m_port.setDataTerminalReady(true);
    setLowLatency(m_port.handle());
    return true;
}

bool ModemPort::isOpen() const {
    return m_port.isOpen();
}

qintptr ModemPort::nativeHandle() const {
    return m_port.isOpen() ? m_port.handle() : -1;
}

void ModemPort::close() {
    if (m_port.isOpen())
        m_port.close();
}

std::optional<quint32> ModemPort::status() {
    if (!m_port.isOpen())
        return std::nullopt;
    // The duplicate descriptor lives for this call only. With CTS and DSR on the word is 0x30; 0
    // is a valid answer too, all lines off, and differs from nullopt.
    ModemLines lines(m_port.handle());
    quint32 word = 0;
    QString reason;
    if (!lines.read(word, reason))
        return std::nullopt;
    return word;
}
