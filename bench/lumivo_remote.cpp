// What the user does to a running Lumivo, for bench/run.sh: "hide" presses the window's close
// button (the window goes to the tray), "hotkey" presses Ctrl+Shift+A (a session starts or ends).
#include <windows.h>

#include <cwchar>

#include "support/keyboard_input.h"

namespace {

int hide() {
    HWND window = FindWindowW(L"LumivoMainWindow", nullptr);
    if (!window) return 2;
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"hide") == 0) return hide();
    if (argc == 2 && std::wcscmp(argv[1], L"hotkey") == 0)
        return lumivo::testing::pressCtrlShiftA() ? 0 : 1;
    return 3;
}
