#include "app/single_instance.h"

namespace lumivo {

namespace {

constexpr wchar_t kMutexName[] = L"Local\\Lumivo.SingleInstance";
// How long a second start waits for the first instance's window to appear.
constexpr DWORD kWindowWaitMs = 5000;
constexpr DWORD kWindowPollMs = 100;

}  // namespace

SingleInstance::SingleInstance() : _mutex(CreateMutexW(nullptr, FALSE, kMutexName)) {
    // Without a mutex there is no telling: running beats refusing to start.
    _first = !_mutex || GetLastError() != ERROR_ALREADY_EXISTS;
}

bool SingleInstance::isRunning() {
    const win32::UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, kMutexName));
    // Refused access still means it exists.
    return mutex || GetLastError() == ERROR_ACCESS_DENIED;
}

UINT showRunningInstanceMessage() {
    static const UINT message = RegisterWindowMessageW(L"Lumivo.ShowRunningInstance");
    return message;
}

bool showRunningInstance(const wchar_t* windowClass) {
    for (DWORD waited = 0;; waited += kWindowPollMs) {
        if (HWND window = FindWindowW(windowClass, nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // This process was started by the user and may pass the foreground on; the running
            // instance, in the background, could not take it by itself.
            AllowSetForegroundWindow(process);
            return PostMessageW(window, showRunningInstanceMessage(), 0, 0) != FALSE;
        }
        if (waited >= kWindowWaitMs) return false;
        Sleep(kWindowPollMs);
    }
}

}  // namespace lumivo
