#pragma once

#include <QString>
#include <QtGlobal>

// The modem status lines of an open serial port, read through a handle of
// their own: the port object may close its handle at any time (a pulled
// adapter), and a handle number must never be read after it was reused.
// Meant for one thread; the object is not shared.
class ModemLines {
public:
    // Takes its own handle of the port's native handle.
    explicit ModemLines(qintptr nativeHandle);
    ~ModemLines();
    ModemLines(const ModemLines&) = delete;
    ModemLines& operator=(const ModemLines&) = delete;

    bool isValid() const { return m_handle >= 0; }
    // The status word as Windows reports it (CTS 0x10, DSR 0x20, RING 0x40,
    // carrier 0x80); false, with the system's reason, when the port no longer
    // answers (the device is gone).
    bool read(quint32& word, QString& reason);

private:
    int m_handle = -1;
};

// Asks the driver to report line changes at once rather than batched (FTDI
// adapters otherwise report them every 16 ms). Drivers without the mode
// are left as they are.
void setLowLatency(qintptr nativeHandle);
