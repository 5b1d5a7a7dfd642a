#pragma once

#include "AppError.h"
#include "ModemStatus.h"

#include <QList>
#include <QString>
#include <optional>
#ifndef Q_OS_WIN
#include <QSerialPort>
#endif

// "COM1" and "COM2" are the platform's first two serial ports; any other
// name is taken as the system location of a port.
QString serialPortLocation(const QString& name);

// A serial port the system reports: its name ("ttyUSB0", "COM3") and where it is.
struct SerialPortEntry {
    QString name, location;
};
QList<SerialPortEntry> availableSerialPorts();

// A serial port used only for its modem lines: DTR raised, no data sent or
// read.
class ModemPort {
public:
    ModemPort() = default;
    ~ModemPort() { close(); }
    ModemPort(const ModemPort&) = delete;
    ModemPort& operator=(const ModemPort&) = delete;

    // Opens and configures the port at 9600 baud, 8N1. Throws AppError
    // "Die Schnittstelle kann nicht eingestellt werden", with the system's reason, when it cannot.
    void open(const QString& name) {
        QString reason;
        if (!tryOpen(name, reason) && !reason.isEmpty())
            throw AppError(reason);
    }
    // As open(), but says why it failed instead of throwing; a port that
    // opens but cannot be cleared is closed with an empty reason.
    bool tryOpen(const QString& name, QString& reason);
    void close();
    bool isOpen() const;
    // The system's handle of the open port (a HANDLE opened for overlapped
    // I/O on Windows, a file descriptor elsewhere); -1 when closed.
    qintptr nativeHandle() const;

    // The status word of the input lines, or nothing when the port is closed
    // or cannot be read (an adapter pulled out must not look like lines at rest).
    std::optional<quint32> status();

private:
#ifdef Q_OS_WIN
    qintptr m_handle = -1;
#else
    QSerialPort m_port;
#endif
};
