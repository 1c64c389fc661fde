#include "app/hotkey.h"

namespace lumivo {

void unregisterAllHotkeys(HWND owner) {
    // Fails harmlessly when nothing is registered.
    UnregisterHotKey(owner, kToggleHotkeyId);
}

HotkeyRegistration registerToggleHotkey(HWND owner) {
    // Without MOD_NOREPEAT a held key would switch the engine on and off at the repeat rate.
    if (RegisterHotKey(owner, kToggleHotkeyId, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, 'A')) {
        return HotkeyRegistration::registered;
    }
    return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED
               ? HotkeyRegistration::takenByAnotherProgram
               : HotkeyRegistration::refused;
}

}  // namespace lumivo
