// What the user does to a running Lumivo, for bench/run.sh: "hide" presses the window's close
// button (the window goes to the tray), "hotkey" presses Ctrl+Shift+A (a session starts or ends).
#include <windows.h>

#include <cwchar>

namespace {

int hide() {
    HWND window = FindWindowW(L"LumivoMainWindow", nullptr);
    if (!window) return 2;
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

int pressHotkey() {
    INPUT keys[6] = {};
    const WORD codes[] = {VK_CONTROL, VK_SHIFT, 'A', 'A', VK_SHIFT, VK_CONTROL};
    for (int i = 0; i < 6; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        if (i >= 3) keys[i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    return SendInput(6, keys, sizeof(INPUT)) == 6 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"hide") == 0) return hide();
    if (argc == 2 && std::wcscmp(argv[1], L"hotkey") == 0) return pressHotkey();
    return 3;
}
