/*
 * Reads a serial port's input lines through Linux ioctls on a duplicated descriptor. The
 * constructor makes the duplicate, the destructor closes it, and the reading methods each run one
 * ioctl on it. On failure they return false with a reason in German; setLowLatency stands apart
 * and works on the caller's own handle.
 */
#include "ModemLines.h"

#include "ModemPort.h"
#include "SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

// When fcntl fails it returns -1, so the object is merely invalid; nothing is thrown.
ModemLines::ModemLines(qintptr nativeHandle) {
    if (nativeHandle >= 0)
        m_handle = fcntl(int(nativeHandle), F_DUPFD_CLOEXEC, 0);
}

bool ModemLines::isValid() const {
    return m_handle >= 0;
}

ModemLines::~ModemLines() {
    if (m_handle >= 0)
        ::close(m_handle);
}

bool ModemLines::read(quint32& word, QString& reason) {
    int lines = 0;
    if (m_handle < 0 || ioctl(m_handle, TIOCMGET, &lines) != 0) {
        // Without a handle no ioctl ran and errno would be stale, hence the explicit EBADF.
        reason = systemErrorText(m_handle < 0 ? EBADF : errno);
        return false;
    }
    word = 0;
    if (lines & TIOCM_CTS)
        word |= kCtsOn;
    if (lines & TIOCM_DSR)
        word |= kDsrOn;
    if (lines & TIOCM_RNG)
        word |= kRingOn;
    if (lines & TIOCM_CD)
        word |= kCarrierOn;
    return true;
}

namespace {

// The driver cannot count or wait where it answers ENOTTY or EINVAL; any
// other error is a port that no longer answers.
ModemLines::Failure failureOf(int error) {
    using Kind = ModemLines::Failure::Kind;
    const Kind kind = error == EINTR                       ? Kind::Interrupted
                      : error == ENOTTY || error == EINVAL ? Kind::Unsupported
                                                           : Kind::Gone;
    return {kind, systemErrorText(error)};
}

} // namespace

bool ModemLines::counts(Counts& counts, Failure& failure) {
    serial_icounter_struct icount{};
    if (m_handle < 0 || ioctl(m_handle, TIOCGICOUNT, &icount) != 0) {
        failure = failureOf(m_handle < 0 ? EBADF : errno);
        return false;
    }
    counts = {quint32(icount.dsr), quint32(icount.cts)};
    return true;
}

bool ModemLines::waitForEdge(Failure& failure) {
    // The ioctl does not say which of the two lines changed; comparing counts() from before and
    // after does.
    if (m_handle < 0 || ioctl(m_handle, TIOCMIWAIT, TIOCM_DSR | TIOCM_CTS) != 0) {
        failure = failureOf(m_handle < 0 ? EBADF : errno);
        return false;
    }
    return true;
}

void setLowLatency(qintptr nativeHandle) {
    serial_struct serial{};
    if (ioctl(int(nativeHandle), TIOCGSERIAL, &serial) != 0)
        return;
    // Added to the flags just read, because TIOCSSERIAL takes the whole structure back.
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(int(nativeHandle), TIOCSSERIAL, &serial);
}
