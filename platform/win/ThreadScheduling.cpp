#include "platform/ThreadScheduling.h"

#include <pthread.h>
#include <windows.h>

namespace {

void CALLBACK doNothing(ULONG_PTR) {}

} // namespace

void nameThisThread(const char* name) {
    // Windows 10 1607 and later; earlier systems keep threads unnamed.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto setDescription = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (setDescription)
        setDescription(GetCurrentThread(),
                       reinterpret_cast<PCWSTR>(QString::fromLatin1(name).utf16()));
}

// The lowest priority that still runs when the machine is busy; idle would not.
void lowerThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

QString raiseThreadPriority() {
    if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL))
        return QStringLiteral("Priorität zeitkritisch");
    return QStringLiteral("Priorität normal");
}

// Windows does not say how long a thread waited for a processor.
ReadyTime::ReadyTime() = default;
ReadyTime::~ReadyTime() = default;
qint64 ReadyTime::ns() const {
    return -1;
}

// A wake is an empty asynchronous call: it ends the thread's alertable wait.
void installWakeSignal() {}

void wakeThread(std::thread& thread) {
    if (!thread.joinable())
        return;
    const HANDLE handle = reinterpret_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    if (handle)
        QueueUserAPC(doNothing, handle, 0);
}
