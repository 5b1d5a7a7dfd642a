#include "platform/ModemPort.h"

#include "WindowsError.h"

#include <windows.h>

namespace {

HANDLE asHandle(qintptr handle) {
    return handle == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

QString portError(const QString& location, DWORD code) {
    QString reason = windowsErrorText(code);
    if (code == ERROR_ACCESS_DENIED)
        reason += QStringLiteral(" – die Schnittstelle ist wohl von einem anderen Programm belegt");
    return QStringLiteral("Die Schnittstelle kann nicht eingestellt werden (%1: %2)")
        .arg(location, reason);
}

// 9600 baud, 8N1, no handshake, DTR and RTS raised: the barriers may draw
// their power from them. No line may stop the port or its status.
bool configure(HANDLE port) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb))
        return false;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fAbortOnError = FALSE;
    // No data is expected; keep what arrives anyway small.
    return SetCommState(port, &dcb) && SetupComm(port, 512, 512);
}

} // namespace

// "COM1" is the system's port of that name; the device form also reaches COM10 and above.
QString serialPortLocation(const QString& name) {
    if (name.startsWith(QLatin1String("\\\\.\\")))
        return name;
    return QStringLiteral("\\\\.\\") + name;
}

// The ports the system has, as its device map lists them.
QList<SerialPortEntry> availableSerialPorts() {
    QList<SerialPortEntry> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        wchar_t device[256];
        wchar_t name[64];
        DWORD deviceLength = 256, nameBytes = sizeof name, type = 0;
        const LONG result = RegEnumValueW(key, i, device, &deviceLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(name), &nameBytes);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString port =
            QString::fromWCharArray(name, int(nameBytes / sizeof(wchar_t))).section(QChar(0), 0, 0);
        ports << SerialPortEntry{port, serialPortLocation(port)};
    }
    RegCloseKey(key);
    return ports;
}

bool ModemPort::isOpen() const {
    return m_handle != -1;
}

qintptr ModemPort::nativeHandle() const {
    return m_handle;
}

bool ModemPort::tryOpen(const QString& name, QString& reason) {
    close();
    const QString location = serialPortLocation(name);
    // Overlapped, so that the watching thread can wait for a line to change
    // and still be woken to stop.
    const HANDLE port = CreateFileW(reinterpret_cast<const wchar_t*>(location.utf16()),
                                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        reason = portError(name, GetLastError());
        return false;
    }
    if (!configure(port)) {
        reason = portError(name, GetLastError());
        CloseHandle(port);
        return false;
    }
    if (!PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT)) {
        CloseHandle(port);
        return false; // closed without a message
    }
    EscapeCommFunction(port, SETDTR);
    m_handle = reinterpret_cast<qintptr>(port);
    return true;
}

void ModemPort::close() {
    if (m_handle != -1)
        CloseHandle(asHandle(m_handle));
    m_handle = -1;
}

std::optional<quint32> ModemPort::status() {
    DWORD word = 0;
    if (m_handle == -1 || !GetCommModemStatus(asHandle(m_handle), &word))
        return std::nullopt;
    return quint32(word) & (kCtsOn | kDsrOn | kRingOn | kCarrierOn);
}
