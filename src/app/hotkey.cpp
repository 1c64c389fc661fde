#include "app/hotkey.h"

namespace lumivo {

void unregisterAllHotkeys(HWND owner) {
    // Fails harmlessly when nothing is registered.
    UnregisterHotKey(owner, kToggleHotkeyId);
}

bool registerToggleHotkey(HWND owner) {
    // Without MOD_NOREPEAT a held key would switch the engine on and off at the repeat rate.
    return RegisterHotKey(owner, kToggleHotkeyId, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, 'A') !=
           FALSE;
}

}  // namespace lumivo
