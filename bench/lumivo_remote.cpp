// What the user does to a running Lumivo, for bench/run.sh: "hide" presses the window's close
// button (the window goes to the tray), "hotkey" presses Ctrl+Shift+A (a session starts or ends),
// "wait CLASS" waits for a window of that class to exist, and "show CLASS" asks a hidden window
// to show, as a second copy or the tray does, and prints the milliseconds until its first frame.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "support/keyboard_input.h"

namespace {

constexpr DWORD kGiveUpMs = 60'000;

int hide() {
    HWND window = FindWindowW(L"LumivoMainWindow", nullptr);
    if (!window) return 2;
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

HWND waitForWindow(const wchar_t* windowClass) {
    for (const ULONGLONG giveUp = GetTickCount64() + kGiveUpMs; GetTickCount64() < giveUp;) {
        if (HWND window = FindWindowW(windowClass, nullptr)) return window;
        Sleep(10);
    }
    return nullptr;
}

BOOL CALLBACK findUnpainted(HWND child, LPARAM found) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

// The first frame is there once the window is visible and neither it nor any of its visible
// children still waits for WM_PAINT.
bool painted(HWND window) {
    if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
    bool unpainted = false;
    EnumChildWindows(window, findUnpainted, reinterpret_cast<LPARAM>(&unpainted));
    return !unpainted;
}

double millisecondsSince(LARGE_INTEGER start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// The message a second copy posts to the running one; the bare window answers it too.
int showAndTime(const wchar_t* windowClass) {
    HWND window = waitForWindow(windowClass);
    if (!window) return 2;
    if (IsWindowVisible(window)) return 4;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    AllowSetForegroundWindow(process);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!PostMessageW(window, RegisterWindowMessageW(L"Lumivo.ShowRunningInstance"), 0, 0)) {
        return 1;
    }
    while (!painted(window)) {
        if (millisecondsSince(start) > kGiveUpMs) return 5;
        Sleep(0);
    }
    std::printf("%.1f\n", millisecondsSince(start));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"hide") == 0) return hide();
    if (argc == 2 && std::wcscmp(argv[1], L"hotkey") == 0)
        return lumivo::testing::pressCtrlShiftA() ? 0 : 1;
    if (argc == 3 && std::wcscmp(argv[1], L"wait") == 0) return waitForWindow(argv[2]) ? 0 : 2;
    if (argc == 3 && std::wcscmp(argv[1], L"show") == 0) return showAndTime(argv[2]);
    return 3;
}
