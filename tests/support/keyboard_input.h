#pragma once

#include <windows.h>

namespace lumivo::testing {

// Ctrl+Shift+A pressed and released on the keyboard, as Windows sees it. False when the system
// took fewer than all six key events.
inline bool pressCtrlShiftA() {
    INPUT keys[6] = {};
    const WORD codes[] = {VK_CONTROL, VK_SHIFT, 'A', 'A', VK_SHIFT, VK_CONTROL};
    for (int i = 0; i < 6; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        if (i >= 3) keys[i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    return SendInput(6, keys, sizeof(INPUT)) == 6;
}

}  // namespace lumivo::testing
