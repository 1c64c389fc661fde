/*
 * Sorts the window's lock, unlock and wake messages for two uses: calls into the engine, and a yes
 * or no on whether the rules need another look. Both functions judge the same message and wParam
 * independently and keep no state. Session messages need the registration held here; power
 * broadcasts arrive without it.
 */
#include "app/session_events.h"

#include <wtsapi32.h>

#include <string>

#include "core/services/lumivo_service.h"

namespace lumivo {

SessionNotifications::SessionNotifications(HWND window)
    : _window(window),
      _registered(WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE) {
    if (!_registered) {
        OutputDebugStringA(
            ("Lumivo: no lock notifications (" + std::to_string(GetLastError()) + ")\n").c_str());
    }
}

// Only a registration that succeeded is undone.
SessionNotifications::~SessionNotifications() {
    if (_registered) WTSUnRegisterSessionNotification(_window);
}

void forwardSessionEvent(LumivoService& service, UINT message, WPARAM wp) {
    if (message == WM_WTSSESSION_CHANGE) {
        if (wp == WTS_SESSION_LOCK) service.onLocked();
        if (wp == WTS_SESSION_UNLOCK) service.onUnlocked();
    } else if (message == WM_POWERBROADCAST) {
        // Every wake brings PBT_APMRESUMEAUTOMATIC, one the user caused PBT_APMRESUMESUSPEND too;
        // the second tick finds everything in place and only nudges once more.
        if (wp == PBT_APMRESUMESUSPEND || wp == PBT_APMRESUMEAUTOMATIC) service.onResumed();
    }
}

bool asksRulesToLookAgain(UINT message, WPARAM wp) {
    // A lock answers false here, although forwardSessionEvent passes it to the engine.
    if (message == WM_WTSSESSION_CHANGE) return wp == WTS_SESSION_UNLOCK;
    // A wake the user caused answers true twice, once for each message.
    if (message == WM_POWERBROADCAST)
        return wp == PBT_APMRESUMESUSPEND || wp == PBT_APMRESUMEAUTOMATIC;
    return false;
}

}  // namespace lumivo
