#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "win32/unique_handle.h"
#include "win32/window_class.h"

namespace lumivo {

class SettingsService;
class LumivoService;
class Scheduler;
class HomePage;
struct UpdateEnvironment;
class TrayIcon;
struct ThemeData;

// The program's shell: the one fixed-size window around the page, the tray icon and its menu,
// the global hotkey and the quit path. The window's close button only hides the window; the
// engine, the tray and the hotkey go on while it is hidden.
class LumivoApp {
public:
    static constexpr const wchar_t* kWindowClassName = L"LumivoMainWindow";

    // Creates the (hidden) window with the page in it. With `updates` (which must outlive the
    // app) the page checks for a newer release.
    LumivoApp(SettingsService& settings, LumivoService& service, Scheduler& scheduler,
              const UpdateEnvironment* updates = nullptr);
    ~LumivoApp();
    LumivoApp(const LumivoApp&) = delete;
    LumivoApp& operator=(const LumivoApp&) = delete;

    // Shows and focuses the window and draws its first frame; the tray icon and the hotkey are
    // set up by the message loop right after that.
    void show();
    // show(), then runs the message loop until the window is destroyed.
    int run();

    // Null once the program has quit.
    HWND window() const { return _window.get(); }

    // What the window, the tray and the hotkey report.
    void onWindowClose();
    // Windows is signing the user out or shutting down (WM_ENDSESSION): the program quits, with
    // the history written before this returns.
    void onSessionEnding();
    void onTrayIconMouseDown();
    // "show", "toggle", "on30", "on60", "onUntil", "options", "history" (shows the window with
    // the history open) or "quit"; any other key does nothing.
    void onTrayMenuItemClick(const std::string& item);

    // The time of day or the time zone changed, or the PC woke from sleep.
    std::function<void()> onClockChangeOrWake;

private:
    static WNDCLASSEXW _windowDescription(HBRUSH background);
    static LRESULT CALLBACK _windowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    LRESULT _handleMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    void _createWindow();
    const ThemeData& _theme() const;
    void _applyTheme(const ThemeData& theme);
    void _placeCentred();
    SIZE _outerSizeFor(UINT dpi) const;
    void _fitPageToClient();

    void _afterFirstFrame();
    void _initTray();
    void _rebuildTrayMenu();
    void _syncHotkey();
    void _toggleLumivo(std::int64_t minutes);
    void _turnOnPreset(std::int64_t minutes);
    void _quit();
    void _showAndFocus();
    void _rebuildPage();

    SettingsService& _settings;
    LumivoService& _service;
    Scheduler& _scheduler;
    win32::UniqueBrush _background;
    win32::WindowClass _windowClass;  // outlives the window
    std::unique_ptr<HomePage> _page;
    std::unique_ptr<TrayIcon> _tray;
    // Goes first: its WM_DESTROY lets the page and the tray go while they are still members.
    win32::UniqueWindow _window;
};

}  // namespace lumivo
