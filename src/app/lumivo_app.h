#pragma once

#include <windows.h>

#include "win32/unique_handle.h"
#include "win32/window_class.h"

namespace lumivo {

class SettingsService;
class LumivoService;

// The program's shell: the one fixed-size window around the page, and the quit path.
class LumivoApp {
public:
    LumivoApp(SettingsService& settings, LumivoService& service);
    LumivoApp(const LumivoApp&) = delete;
    LumivoApp& operator=(const LumivoApp&) = delete;

    // Shows and focuses the window, then runs the message loop until the program ends.
    int run();

    HWND window() const { return _window.get(); }

private:
    static WNDCLASSEXW _windowDescription(HBRUSH background);
    static LRESULT CALLBACK _windowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    LRESULT _handleMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    void _createWindow();
    SIZE _outerSizeFor(UINT dpi) const;
    void _quit();

    SettingsService& _settings;
    LumivoService& _service;
    win32::UniqueBrush _background;
    win32::WindowClass _windowClass;  // outlives the window
    win32::UniqueWindow _window;
};

}  // namespace lumivo
