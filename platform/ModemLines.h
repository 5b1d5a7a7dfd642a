#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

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

    bool isValid() const;
    // The status word as Windows reports it (CTS 0x10, DSR 0x20, RING 0x40,
    // carrier 0x80); false, with the system's reason, when the port no longer
    // answers (the device is gone).
    bool read(quint32& word, QString& reason);

    // The edges the driver has counted on each line since the port opened,
    // in its interrupt handler: a pulse between two looks still shows. Where
    // the system only reports that a line changed (Windows), each report
    // counts one edge; the status read after it tells a pulse from a change.
    struct Counts {
        quint32 dsr = 0, cts = 0;
        bool operator==(const Counts&) const = default;
    };
    // False, with errno's value in `error`, when the driver keeps no counts
    // (ENOTTY or EINVAL) or the port no longer answers.
    bool counts(Counts& counts, int& error);
    // Sleeps until the driver sees an edge on DSR or CTS. False, with errno's
    // value in `error`: EINTR when a signal woke the thread, ENOTTY or EINVAL
    // when the driver cannot wait, anything else when the port is gone.
    bool waitForEdge(int& error);

private:
#ifdef Q_OS_WIN
    struct Port; // the handle, its pending wait and what that wait reports into
    std::unique_ptr<Port> m_port;
#else
    int m_handle = -1;
#endif
};

// The driver cannot count or wait (ENOTTY, EINVAL); any other error is a
// port that no longer answers.
bool unsupportedByDriver(int error);

// Asks the driver to report line changes at once rather than batched (FTDI
// adapters otherwise report them every 16 ms). Drivers without the mode
// are left as they are.
void setLowLatency(qintptr nativeHandle);
