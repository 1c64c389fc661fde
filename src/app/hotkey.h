#pragma once

#include <windows.h>

namespace lumivo {

// The program's one global hotkey, Ctrl+Shift+A.
constexpr int kToggleHotkeyId = 0x4C41;  // "LA"

// Releases every hotkey the program may hold for `owner` (nullptr: the calling thread's).
void unregisterAllHotkeys(HWND owner = nullptr);

enum class HotkeyRegistration { registered, takenByAnotherProgram, refused };

// Registers Ctrl+Shift+A system-wide; `owner` then receives WM_HOTKEY with kToggleHotkeyId on
// each key press.
HotkeyRegistration registerToggleHotkey(HWND owner);

}  // namespace lumivo
