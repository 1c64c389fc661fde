#include "app/hotkey.h"

namespace lumivo {

void unregisterAllHotkeys(HWND owner) {
    // Fails harmlessly when nothing is registered.
    UnregisterHotKey(owner, kToggleHotkeyId);
}

}  // namespace lumivo
