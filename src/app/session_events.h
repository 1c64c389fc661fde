#pragma once

#include <windows.h>

namespace lumivo {

class LumivoService;

// The window's registration for lock and unlock notifications (WM_WTSSESSION_CHANGE) of its
// own Windows session, for as long as this lives; it must go before the window does.
class SessionNotifications {
public:
    // A refused registration leaves the program without lock awareness, as on a system
    // without the session service; it goes to the debugger output.
    explicit SessionNotifications(HWND window);
    ~SessionNotifications();
    SessionNotifications(const SessionNotifications&) = delete;
    SessionNotifications& operator=(const SessionNotifications&) = delete;

private:
    HWND _window;
    bool _registered;
};

// Hands a lock, an unlock or a resume from sleep (from WM_WTSSESSION_CHANGE or
// WM_POWERBROADCAST) to the engine; other events of those messages change nothing.
void forwardSessionEvent(LumivoService& service, UINT message, WPARAM wp);

// Whether the rules must look again after the event: a wake may find a rule holding, or no
// longer holding, and an unlock lets them start again what a lock ended.
bool asksRulesToLookAgain(UINT message, WPARAM wp);

}  // namespace lumivo
