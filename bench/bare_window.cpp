// The smallest program that does what Lumivo's shell does at rest: one visible window of the same
// size and a one-second timer. With --tray it starts hidden, as Lumivo does, and shows when it
// gets the message a second copy of Lumivo sends. bench/run.sh measures Lumivo against it.
#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kClassName[] = L"LumivoBenchBareWindow";
constexpr wchar_t kTitle[] = L"LumivoBenchBare";
constexpr UINT_PTR kTickTimer = 1;

UINT showMessage() {
    static const UINT message = RegisterWindowMessageW(L"Lumivo.ShowRunningInstance");
    return message;
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == showMessage()) {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        return 0;
    }
    switch (message) {
        case WM_TIMER:
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd, kTickTimer);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    const bool startHidden = std::wcsstr(commandLine, L"--tray") != nullptr;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass)) return 1;

    HWND hwnd = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 380, 620, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    if (!startHidden) {
        ShowWindow(hwnd, showCommand);
        UpdateWindow(hwnd);
    }
    SetTimer(hwnd, kTickTimer, 1000, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
