#pragma once

#include <windows.h>

#include <optional>

#include "core/signal.h"
#include "win32/unique_handle.h"

namespace lumivo {

// What Windows tells the program's top-level window about the world around it, turned into
// events for the engine, the rules and the page. Lock and lid notifications are registered for
// as long as this lives; it must go before the window does.
class SystemEvents {
public:
    // A refused registration leaves the program without lock (or lid) awareness, as on a system
    // without the session service (or a lid); it goes to the debugger output.
    explicit SystemEvents(HWND window);
    ~SystemEvents();
    SystemEvents(const SystemEvents&) = delete;
    SystemEvents& operator=(const SystemEvents&) = delete;

    // Takes the window's messages: the answer when the message was one of these and is fully
    // answered, nullopt when it goes on to the window's own handling.
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    Signal<> locked;
    Signal<> unlocked;
    // Every wake brings an automatic resume, one the user caused a second one: both are told.
    Signal<> resumed;
    // The laptop's lid; Windows also tells its state once, right after the registration.
    Signal<> lidClosed;
    Signal<> lidOpened;
    // A lock change or a power event of any kind (the power line may have changed).
    Signal<> sessionOrPowerChanged;
    // Windows says the policies changed (WM_SETTINGCHANGE "Policy", after a Group Policy
    // refresh).
    Signal<> policiesChanged;
    // The time of day or the time zone changed.
    Signal<> timeChanged;
    // Windows is signing the user out or shutting down; a cancelled sign-out tells nothing.
    // Windows may end the process as soon as the message returns.
    Signal<> sessionEnding;

private:
    void _onPowerSettingChange(const POWERBROADCAST_SETTING* setting);

    HWND _window;
    bool _registered;
    win32::Unique<HPOWERNOTIFY, UnregisterPowerSettingNotification> _lidNotifications;
};

}  // namespace lumivo
