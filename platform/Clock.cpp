#include "Clock.h"

#include <QFile>
#include <chrono>

#ifdef Q_OS_WIN
#include <QDateTime>
#include <windows.h>
#endif

namespace {

QString machineBootId() {
#ifdef Q_OS_WIN
    // Windows counts its starts here (Windows 8 and later).
    DWORD bootId = 0;
    DWORD size = sizeof bootId;
    if (RegGetValueW(HKEY_LOCAL_MACHINE,
                     L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\"
                     L"PrefetchParameters",
                     L"BootId", RRF_RT_REG_DWORD, nullptr, &bootId, &size) == ERROR_SUCCESS)
        return QStringLiteral("boot %1").arg(bootId);
    // Else the boot's moment, to ten seconds: the same for every process until the next start.
    const qint64 boot = QDateTime::currentMSecsSinceEpoch() - qint64(GetTickCount64());
    return QString::number(boot / 10000);
#else
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll().trimmed());
#endif
}

} // namespace

SteadyClock::SteadyClock()
    : m_bootId(machineBootId()) {}

// steady_clock is CLOCK_MONOTONIC on Linux and QueryPerformanceCounter on
// Windows: both count from the machine's start.
qint64 SteadyClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
