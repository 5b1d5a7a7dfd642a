#include "platform/ModemLines.h"

#include "WindowsError.h"
#include "platform/ModemPort.h"

#include <map>
#include <mutex>
#include <windows.h>

namespace {

// The system reports that a line changed, not how often: each report counts
// one edge, per port (by its handle), for every reader of that port.
std::mutex g_countsMutex;
std::map<qintptr, ModemLines::Counts> g_counts;

// The driver cannot wait for line changes: the watcher reads the lines instead.
bool cannotWait(DWORD code) {
    return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
           code == ERROR_INVALID_PARAMETER;
}

} // namespace

struct ModemLines::Port {
    qintptr key = -1; // the port's own handle
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED wait{};
    DWORD events = 0; // filled in by the system when a wait ends
    bool pending = false;
    bool maskSet = false;
};

ModemLines::ModemLines(qintptr nativeHandle) {
    if (nativeHandle == -1)
        return;
    auto port = std::make_unique<Port>();
    port->key = nativeHandle;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, reinterpret_cast<HANDLE>(nativeHandle), self, &port->handle, 0,
                         FALSE, DUPLICATE_SAME_ACCESS))
        return;
    port->wait.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!port->wait.hEvent) {
        CloseHandle(port->handle);
        return;
    }
    m_port = std::move(port);
}

ModemLines::~ModemLines() {
    if (!m_port)
        return;
    if (m_port->pending) {
        // The system writes into the wait until it has ended: end it first.
        CancelIoEx(m_port->handle, &m_port->wait);
        DWORD n = 0;
        GetOverlappedResult(m_port->handle, &m_port->wait, &n, TRUE);
    }
    CloseHandle(m_port->wait.hEvent);
    CloseHandle(m_port->handle);
}

bool ModemLines::isValid() const {
    return m_port != nullptr;
}

bool ModemLines::read(quint32& word, QString& reason) {
    DWORD status = 0;
    if (!m_port || !GetCommModemStatus(m_port->handle, &status)) {
        reason = windowsErrorText(m_port ? GetLastError() : ERROR_INVALID_HANDLE);
        return false;
    }
    word = quint32(status) & (kCtsOn | kDsrOn | kRingOn | kCarrierOn);
    return true;
}

namespace {

using Kind = ModemLines::Failure::Kind;

ModemLines::Failure failureOf(Kind kind, DWORD code) {
    return {kind, windowsErrorText(code)};
}

} // namespace

bool ModemLines::counts(Counts& counts, Failure& failure) {
    if (!m_port) {
        failure = failureOf(Kind::Gone, ERROR_INVALID_HANDLE);
        return false;
    }
    std::lock_guard lock(g_countsMutex);
    counts = g_counts[m_port->key];
    return true;
}

bool ModemLines::waitForEdge(Failure& failure) {
    if (!m_port) {
        failure = failureOf(Kind::Gone, ERROR_INVALID_HANDLE);
        return false;
    }
    Port& port = *m_port;
    // Set by the reader that waits only: setting it ends any wait under way.
    if (!port.maskSet && !SetCommMask(port.handle, EV_DSR | EV_CTS)) {
        const DWORD code = GetLastError();
        failure = failureOf(cannotWait(code) ? Kind::Unsupported : Kind::Gone, code);
        return false;
    }
    port.maskSet = true;
    if (!port.pending) {
        ResetEvent(port.wait.hEvent);
        port.events = 0;
        if (!WaitCommEvent(port.handle, &port.events, &port.wait)) {
            const DWORD code = GetLastError();
            if (code != ERROR_IO_PENDING) {
                failure = failureOf(cannotWait(code) ? Kind::Unsupported : Kind::Gone, code);
                return false;
            }
            port.pending = true;
        }
    }
    if (port.pending) {
        // Alertable: a wake (wakeThread) ends the sleep as a signal does elsewhere.
        const DWORD woke = WaitForSingleObjectEx(port.wait.hEvent, INFINITE, TRUE);
        if (woke == WAIT_IO_COMPLETION && !HasOverlappedIoCompleted(&port.wait)) {
            failure = {Kind::Interrupted, QString()};
            return false;
        }
        DWORD n = 0;
        port.pending = false;
        if (!GetOverlappedResult(port.handle, &port.wait, &n, FALSE)) {
            failure = failureOf(Kind::Gone, GetLastError());
            return false;
        }
    }
    std::lock_guard lock(g_countsMutex);
    Counts& counts = g_counts[port.key];
    if (port.events & EV_DSR)
        ++counts.dsr;
    if (port.events & EV_CTS)
        ++counts.cts;
    return true;
}

// FTDI adapters take their latency from the driver's settings on Windows.
void setLowLatency(qintptr) {}
