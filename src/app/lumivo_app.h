#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/command_protocol.h"
#include "core/app_command.h"
#include "core/services/session_origin.h"
#include "win32/unique_handle.h"
#include "win32/window_class.h"

namespace lumivo {

class SettingsService;
class LumivoService;
class Scheduler;
class HomePage;
class ManagedPolicies;
struct UpdateEnvironment;
class TrayIcon;
class SessionNotifications;
struct ThemeData;
namespace win32 {
class Dispatcher;
}

// The program's shell: the one fixed-size window around the page, the tray icon and its menu,
// the global hotkey and the quit path. The window's close button only hides the window; the
// engine, the tray and the hotkey go on while it is hidden.
class LumivoApp {
public:
    static constexpr const wchar_t* kWindowClassName = L"LumivoMainWindow";

    // Creates the (hidden) window with the page in it. With `updates` (which must outlive the
    // app) the page checks for a newer release. With `policies` (which must outlive the app)
    // the organisation's policies apply, and are read again when Windows says they changed.
    LumivoApp(SettingsService& settings, LumivoService& service, Scheduler& scheduler,
              const UpdateEnvironment* updates = nullptr, ManagedPolicies* policies = nullptr);
    ~LumivoApp();
    LumivoApp(const LumivoApp&) = delete;
    LumivoApp& operator=(const LumivoApp&) = delete;

    // Shows and focuses the window and draws its first frame; the tray icon and the hotkey are
    // set up by the message loop right after that.
    void show();
    // show(), then runs the message loop until the window is destroyed. Hidden (`--tray`), the
    // window stays in the tray; the tray icon and the hotkey are set up all the same.
    int run(bool visible = true);

    // Takes commands from second starts of Lumivo.exe (WM_COPYDATA, see command_server.h).
    // `dispatcher`, which must outlive the app, brings the end of a watched process (--while-pid)
    // to the UI thread.
    void acceptCommands(win32::Dispatcher& dispatcher);
    // The command this start was given, run once the tray and the hotkey are set up; `onDone`
    // hears what to print. Needs acceptCommands(). For --while-pid, `watchedProcess` is the
    // process as the start checked it, held open since, so that its id cannot pass to another
    // process meanwhile.
    void runAfterStart(const AppCommand& command, win32::UniqueHandle watchedProcess,
                       std::function<void(const CommandReply&)> onDone);
    // Told once the start command has run: what looks at the engine first sees what it did.
    std::function<void()> onStarted;
    // Runs a command through the same paths as the tray menu and says what to print and which
    // exit code the starting process ends with.
    CommandReply runCommand(const AppCommand& command);

    // Told after a policy change has reached the engine and the page.
    std::function<void()> onPoliciesChanged;

    // Null once the program has quit.
    HWND window() const { return _window.get(); }

    // What the window, the tray and the hotkey report.
    void onWindowClose();
    // Windows is signing the user out or shutting down (WM_ENDSESSION): the program quits, with
    // the history written before this returns.
    void onSessionEnding();
    void onTrayIconMouseDown();
    // Windows says the policies changed (WM_SETTINGCHANGE "Policy", after a Group Policy
    // refresh): they are read again, and what changed applies at once.
    void onPolicyChange();
    // "show", "toggle", "on30", "on60", "onUntil", "options", "history" (shows the window with
    // the history open) or "quit"; any other key does nothing.
    void onTrayMenuItemClick(const std::string& item);

    // What the rules look at changed outside their own looks: the time of day or the time
    // zone, a wake from sleep, or the rules themselves.
    std::function<void()> onRuleInputsChanged;

private:
    static WNDCLASSEXW _windowDescription(HBRUSH background);
    static LRESULT CALLBACK _windowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    LRESULT _handleMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    void _createWindow();
    const ThemeData& _theme() const;
    void _applyTheme(const ThemeData& theme);
    void _placeCentred();
    void _refitToWorkArea();
    // Centred in `around` (the window's rectangle), or in the work area without it.
    void _fitToWorkArea(HMONITOR monitor, UINT dpi, std::optional<RECT> around);
    SIZE _outerSizeFor(UINT dpi) const;
    void _fitPageToClient();

    void _afterFirstFrame();
    void _initTray();
    void _rebuildTrayMenu();
    void _syncHotkey();
    void _toggleLumivo(std::int64_t minutes, SessionOrigin origin = {});
    void _turnOnPreset(std::int64_t minutes, SessionOrigin origin = {});
    void _runStartCommand();
    LRESULT _answerCommand(WPARAM wp, LPARAM lp);
    CommandReply _turnOnUntil(int hour, int minute);
    CommandReply _runCommand(const AppCommand& command, win32::UniqueHandle watchedProcess);
    // `process` is opened from the id unless the caller holds it already.
    CommandReply _turnOnWhileProcessRuns(std::uint32_t processId, win32::UniqueHandle process);
    CommandReply _statusReply(bool withOffCode) const;
    CommandReply _turnOnReply() const;
    void _quit();
    // The quit path, once the message being handled has been answered.
    void _quitSoon();
    void _showAndFocus();
    void _rebuildPage();

    SettingsService& _settings;
    LumivoService& _service;
    Scheduler& _scheduler;
    ManagedPolicies* _policies;
    win32::UniqueBrush _background;
    win32::WindowClass _windowClass;  // outlives the window
    std::unique_ptr<HomePage> _page;
    std::unique_ptr<TrayIcon> _tray;
    win32::Dispatcher* _dispatcher = nullptr;  // set by acceptCommands()
    std::optional<AppCommand> _startCommand;
    win32::UniqueHandle _startWatchedProcess;
    std::function<void(const CommandReply&)> _onStartCommandDone;
    std::unique_ptr<SessionNotifications> _sessionNotifications;
    bool _hotkeyTakenNoticeShown = false;
    SIZE _fittedSize{};  // the one size the window takes, once placed
    // Goes first: its WM_DESTROY lets the page and the tray go while they are still members.
    win32::UniqueWindow _window;
};

}  // namespace lumivo
