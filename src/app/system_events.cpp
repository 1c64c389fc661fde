#include "app/system_events.h"

#include <wtsapi32.h>

#include <string>

namespace lumivo {

namespace {

// What Windows broadcasts after a Group Policy refresh.
bool isPolicyChange(LPARAM lp) {
    const auto* area = reinterpret_cast<const wchar_t*>(lp);
    return area && _wcsicmp(area, L"Policy") == 0;
}

}  // namespace

SystemEvents::SystemEvents(HWND window)
    : _window(window),
      _registered(WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE) {
    if (!_registered) {
        OutputDebugStringA(
            ("Lumivo: no lock notifications (" + std::to_string(GetLastError()) + ")\n").c_str());
    }
}

SystemEvents::~SystemEvents() {
    if (_registered) WTSUnRegisterSessionNotification(_window);
}

std::optional<LRESULT> SystemEvents::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_WTSSESSION_CHANGE:
            if (wParam == WTS_SESSION_LOCK) locked.emit();
            if (wParam == WTS_SESSION_UNLOCK) unlocked.emit();
            sessionOrPowerChanged.emit();
            return TRUE;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMESUSPEND || wParam == PBT_APMRESUMEAUTOMATIC) resumed.emit();
            sessionOrPowerChanged.emit();
            return TRUE;
        case WM_SETTINGCHANGE:
            // Others look at this broadcast too: it goes on to the window.
            if (isPolicyChange(lParam)) policiesChanged.emit();
            return std::nullopt;
        case WM_TIMECHANGE:
            timeChanged.emit();
            return 0;
        case WM_QUERYENDSESSION:
            // Lumivo never holds up a sign-out or a shutdown.
            return TRUE;
        case WM_ENDSESSION:
            // Only once the session really ends: a cancelled sign-out leaves everything running.
            if (wParam) sessionEnding.emit();
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace lumivo
