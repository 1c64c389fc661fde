#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_protocol.h"
#include "app/tray_controller.h"
#include "core/signal.h"
#include "core/app_command.h"
#include "core/local_calendar.h"
#include "core/services/session_origin.h"
#include "win32/bound_window.h"
#include "ui/page/page_ports.h"
#include "win32/unique_handle.h"
#include "win32/window_class.h"

namespace lumivo {

class SettingsService;
class HiddenReminders;
class TrayStatus;
class ChangeNotices;
class LidActionHold;
class LumivoService;
class SessionController;
class CommandExecutor;
class SystemProcessWatches;
class Scheduler;
class HomePage;
class ManagedPolicies;
struct UpdateEnvironment;
class SystemEvents;
struct ThemeData;
namespace win32 {
class Dispatcher;
}

// The program's shell: the one fixed-size window around the page, the tray icon and its menu,
// the global hotkey and the quit path. The window's close button only hides the window; the
// engine, the tray and the hotkey go on while it is hidden.
class LumivoApp : private win32::BoundWindow {
public:
    static constexpr const wchar_t* kWindowClassName = L"LumivoMainWindow";

    // Creates the (hidden) window with the page in it. With `updates` (which must outlive the
    // app) the page checks for a newer release. With `policies` (which must outlive the app)
    // the organisation's policies apply, and are read again when Windows says they changed.
    // Sessions start and end through `sessions`; `service` is their engine, which hears of the
    // system's events (lock, sleep) and the policies. The page reaches the rest through
    // `pagePorts`.
    LumivoApp(SettingsService& settings, SessionController& sessions, LumivoService& service,
              Scheduler& scheduler, PagePorts pagePorts, const UpdateEnvironment* updates = nullptr,
              ManagedPolicies* policies = nullptr);
    ~LumivoApp() override;
    LumivoApp(const LumivoApp&) = delete;
    LumivoApp& operator=(const LumivoApp&) = delete;

    // Shows and focuses the window and draws its first frame; the tray icon and the hotkey are
    // set up by the message loop right after that.
    void show();
    // show(), then runs the message loop until the window is destroyed. Hidden (`--tray`), the
    // window stays in the tray; the tray icon and the hotkey are set up all the same.
    int run(bool visible = true);
    // How run()'s loop waits once its queue is empty: for messages alone, unless this is set
    // (the program lets its dispatcher wait, for the objects it watches as well).
    std::function<void()> waitForWork;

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
    // Runs a command as one from another start would run, and says what to print and which
    // exit code the starting process ends with.
    CommandReply runCommand(const AppCommand& command);

    // `hold` (which must outlive the app) hears of every change of the power source, and the
    // page shows what it has to tell.
    void keepLidActionWith(LidActionHold& hold);
    // A notice on the page, for what start-up found before the window was there.
    void showNotice(const std::wstring& text);

    // Told after a policy change has reached the engine and the page.
    std::function<void()> onPoliciesChanged;

    // Tests stand in for the shell's Shell_NotifyIcon with this; before show().
    void useShellNotify(TrayIcon::ShellNotify notify) { _tray.shellNotify = notify; }

    // Null once the program has quit.
    using BoundWindow::window;

    // What the window, the tray and the hotkey report.
    void onWindowClose();
    // Windows is signing the user out or shutting down: the program quits, with the history
    // written before this returns.
    void onSessionEnding();
    void onTrayIconMouseDown();
    // Windows says the policies changed: they are read again, and what changed applies at once.
    void onPolicyChange();
    // The tray menu's item with this key: "show", "toggle", "on30", "on60", "onUntil",
    // "options", "history" (shows the window with the history open) or "quit"; any other key
    // does nothing.
    void onTrayMenuItemClick(const std::string& item);
    // The language in use changed: every text shown is made again, soon.
    void onLanguageChanged();

    // What the rules look at changed outside their own looks: the time of day or the time
    // zone, or a wake from sleep.
    std::function<void()> onRuleInputsChanged;

private:
    static WNDCLASSEXW _windowDescription(HBRUSH background);
    LRESULT onMessage(UINT message, WPARAM wp, LPARAM lp) override;
    void _createWindow();
    void _listenToSystemEvents();
    void _rulesLookAgain();
    const ThemeData& _theme() const;
    void _applyTheme(const ThemeData& theme);
    void _placeCentred();
    void _refitToWorkArea();
    // Centred in `around` (the window's rectangle), or in the work area without it.
    void _fitToWorkArea(HMONITOR monitor, UINT dpi, std::optional<RECT> around);
    SIZE _outerSizeFor(UINT dpi) const;
    void _fitPageToClient();

    void _afterFirstFrame();
    std::vector<TrayMenuItem> _trayMenu();
    void _syncHotkey();
    void _runStartCommand();
    LRESULT _answerCommand(WPARAM wp, LPARAM lp);
    void _quit();
    // The quit path, once the message being handled has been answered.
    void _quitSoon();
    void _showAndFocus();
    void _rebuildPage();
    void _speakAnew();
    // While one lives, the user acts where they see the outcome: no change notice repeats it.
    // The app outlives every action, even one that quits: only its window goes then.
    class UserAction {
    public:
        explicit UserAction(LumivoApp& app) : _count(app._userActions) { ++_count; }
        ~UserAction() { --_count; }
        UserAction(const UserAction&) = delete;
        UserAction& operator=(const UserAction&) = delete;

    private:
        int& _count;
    };
    void _onTaskbarLookChanged(UINT message, WPARAM wp, LPARAM lp);

    SettingsService& _settings;
    SessionController& _sessions;
    LumivoService& _service;
    Scheduler& _scheduler;
    ManagedPolicies* _policies;
    win32::UniqueBrush _background;
    win32::WindowClass _windowClass;  // outlives the window
    std::function<std::unique_ptr<HomePage>()> _makePage;
    std::unique_ptr<HomePage> _page;
    TrayController _tray;
    std::unique_ptr<HiddenReminders> _hiddenReminders;  // after the tray it uses
    SystemCalendar _calendar;
    std::unique_ptr<TrayStatus> _trayStatus;        // after the tray it draws
    std::unique_ptr<ChangeNotices> _changeNotices;  // after the calendar
    // Above 0 while the user acts where they see the outcome (the tray menu, a command).
    int _userActions = 0;
    std::unique_ptr<SystemProcessWatches> _processWatches;  // watches once commands are taken
    std::unique_ptr<CommandExecutor> _commands;
    std::optional<AppCommand> _startCommand;
    win32::UniqueHandle _startWatchedProcess;
    std::function<void(const CommandReply&)> _onStartCommandDone;
    std::unique_ptr<SystemEvents> _systemEvents;
    std::vector<Connection> _systemListening;
    bool _hotkeyTakenNoticeShown = false;
    SIZE _fittedSize{};  // the one size the window takes, once placed
};

}  // namespace lumivo
