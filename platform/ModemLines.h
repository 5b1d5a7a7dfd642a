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
    // Why the lines could not be counted or waited for.
    struct Failure {
        enum class Kind {
            Interrupted, // the thread was woken on purpose (wakeThread)
            Unsupported, // the driver cannot count or wait: look at the lines instead
            Gone         // the port no longer answers
        };
        Kind kind = Kind::Gone;
        QString reason; // the system's words, for the operator
    };
    // False, saying why, when the driver keeps no counts or the port no longer answers.
    bool counts(Counts& counts, Failure& failure);
    // Sleeps until the driver sees an edge on DSR or CTS; false, saying why, when it cannot.
    bool waitForEdge(Failure& failure);

private:
#ifdef Q_OS_WIN
    struct Port; // the handle, its pending wait and what that wait reports into
    std::unique_ptr<Port> m_port;
#else
    int m_handle = -1;
#endif
};

// Asks the driver to report line changes at once rather than batched (FTDI
// adapters otherwise report them every 16 ms). Drivers without the mode
// are left as they are.
void setLowLatency(qintptr nativeHandle);
