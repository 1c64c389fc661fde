#pragma once

#include <windows.h>

namespace lumivo {

// The program's one global hotkey, Ctrl+Shift+A.
constexpr int kToggleHotkeyId = 0x4C41;  // "LA"

// Releases every hotkey the program may hold for `owner` (nullptr: the calling thread's).
void unregisterAllHotkeys(HWND owner = nullptr);

// Registers Ctrl+Shift+A system-wide; `owner` then receives WM_HOTKEY with kToggleHotkeyId on
// each key press. False when Windows refuses, typically because another program holds it.
bool registerToggleHotkey(HWND owner);

}  // namespace lumivo
