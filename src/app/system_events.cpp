#include "app/system_events.h"

#include <wtsapi32.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "win32/readable_memory.h"

namespace lumivo {

namespace {

// GUID_LIDSWITCH_STATE_CHANGE, spelled out so that no GUID library is needed.
constexpr GUID kLidSwitchStateChange{
    0xba3e0f4d, 0xb817, 0x4094, {0xa2, 0xd1, 0xd5, 0x63, 0x79, 0xe6, 0xa0, 0xf3}};

void reportRefusal(const char* what) {
    OutputDebugStringA(
        ("Lumivo: no " + std::string(what) + " (" + std::to_string(GetLastError()) + ")\n")
            .c_str());
}

// What Windows broadcasts after a Group Policy refresh.
bool isPolicyChange(LPARAM lp) {
    const auto* area = reinterpret_cast<const wchar_t*>(lp);
    return area && _wcsicmp(area, L"Policy") == 0;
}

}  // namespace

SystemEvents::SystemEvents(HWND window)
    : _window(window),
      _registered(WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE) {
    if (!_registered) reportRefusal("lock notifications");
    _lidNotifications.reset(RegisterPowerSettingNotification(window, &kLidSwitchStateChange,
                                                             DEVICE_NOTIFY_WINDOW_HANDLE));
    if (!_lidNotifications) reportRefusal("lid notifications");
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
            if (wParam == PBT_POWERSETTINGCHANGE) {
                _onPowerSettingChange(reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
            }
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

void SystemEvents::_onPowerSettingChange(const POWERBROADCAST_SETTING* setting) {
    // Any program can send this message, with any number for the pointer.
    if (!win32::isReadableMemory(setting, offsetof(POWERBROADCAST_SETTING, Data))) return;
    if (!IsEqualGUID(setting->PowerSetting, kLidSwitchStateChange)) return;
    if (setting->DataLength < sizeof(DWORD) ||
        !win32::isReadableMemory(setting->Data, sizeof(DWORD))) {
        return;
    }
    DWORD state = 0;
    memcpy(&state, setting->Data, sizeof state);
    // 0 closed, 1 open.
    if (state == 0) {
        lidClosed.emit();
    } else {
        lidOpened.emit();
    }
}

}  // namespace lumivo
