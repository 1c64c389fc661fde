#include "app/lumivo_app.h"

#include <dwmapi.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "app/change_notices.h"
#include "app/config.h"
#include "app/hidden_reminders.h"
#include "app/hotkey.h"
#include "app/resource.h"
#include "app/single_instance.h"
#include "app/system_events.h"
#include "app/system_process_watches.h"
#include "app/tray_status.h"
#include "core/i18n/translation.h"
#include "core/policy/managed_policies.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/session/command_executor.h"
#include "core/session/lid_action_hold.h"
#include "core/session/session_controller.h"
#include "core/window_fit.h"
#include "ui/brand.h"
#include "ui/brand_theme.h"
#include "ui/dpi.h"
#include "ui/home_page.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

// A fixed size: no sizing border, no maximize box.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Posted, so that the tray and the hotkey are set up after the first frame is on screen.
constexpr UINT kMsgAfterFirstFrame = WM_APP + 1;
// Posted by the page's QUIT button: the page must not be destroyed under its own handler.
constexpr UINT kMsgQuit = WM_APP + 2;
// Posted when the language changes: the Options dialog where it changed is still in its handler.
constexpr UINT kMsgSpeakAnew = WM_APP + 3;

[[noreturn]] void throwLastError(const char* step) {
    const DWORD code = GetLastError();
    throw std::runtime_error(std::string(step) + " (" + std::to_string(code) + ")");
}

HICON appIcon(int metric) {
    // Shared icons belong to the system: nothing to destroy.
    const int size = GetSystemMetrics(metric);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_LUMIVO),
                                         IMAGE_ICON, size, size, LR_SHARED));
}

// Windows are laid out in the direction the language in use is written.
DWORD languageLayout() { return languageInUse().rightToLeft ? LAYOUT_RTL : 0; }

ScreenRect toScreenRect(const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

WNDCLASSEXW LumivoApp::_windowDescription(HBRUSH background) {
    WNDCLASSEXW description{};
    description.lpfnWndProc = &BoundWindow::windowProc;
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = background;
    description.hIcon = appIcon(SM_CXICON);
    description.hIconSm = appIcon(SM_CXSMICON);
    description.lpszClassName = kWindowClassName;
    return description;
}

LumivoApp::LumivoApp(SettingsService& settings, SessionController& sessions, LumivoService& service,
                     Scheduler& scheduler, PagePorts pagePorts, const UpdateEnvironment* updates,
                     ManagedPolicies* policies)
    : _settings(settings),
      _sessions(sessions),
      _service(service),
      _scheduler(scheduler),
      _policies(policies),
      _background(CreateSolidBrush(toColorRef(Brand::background))),
      _windowClass(_windowDescription(_background.get())),
      _tray(_trayMenu()) {
    _tray.onIconPressed = [this] { onTrayIconMouseDown(); };
    // Windows made from here on are laid out in the language's direction.
    SetProcessDefaultLayout(languageLayout());
    _createWindow();
    const HWND window = _window.get();
    _makePage = [&settings, &sessions, &service, &scheduler, window, updates, policies,
                 ports = std::move(pagePorts)] {
        return std::make_unique<HomePage>(
            window, settings, sessions, service, scheduler, ports,
            [window] { PostMessageW(window, kMsgQuit, 0, 0); }, updates, policies);
    };
    _page = _makePage();
    _hiddenReminders = std::make_unique<HiddenReminders>(window, service, settings, _tray,
                                                         [this] { _showAndFocus(); });
    _trayStatus = std::make_unique<TrayStatus>(sessions, settings, scheduler, _tray, _calendar);
    _changeNotices = std::make_unique<ChangeNotices>(
        window, sessions, settings, scheduler, _calendar, [this] { return _userActions > 0; });
    _processWatches = std::make_unique<SystemProcessWatches>();
    _commands = std::make_unique<CommandExecutor>(CommandExecutor::Services{
        sessions, settings, policies ? *policies : ManagedPolicies::none(), service.clock(),
        *_processWatches, [this] { _showAndFocus(); }, [this] { _quitSoon(); }});
}

LumivoApp::~LumivoApp() {
    // Its WM_DESTROY lets the page and the tray go while they are still members.
    destroyWindow();
}

void LumivoApp::_createWindow() {
    if (!createBoundWindow(_windowClass,
                           {.title = AppConfig::windowTitle, .style = kWindowStyle})) {
        throwLastError("Cannot create the window");
    }
    const HWND hwnd = window();
    _systemEvents = std::make_unique<SystemEvents>(hwnd);
    _listenToSystemEvents();
    _applyTheme(_theme());
    _placeCentred();
}

void LumivoApp::_listenToSystemEvents() {
    SystemEvents& events = *_systemEvents;
    // A lock may pause the session without a word: the tray shows it all the same.
    _systemListening.push_back(events.locked.connect([this] {
        _service.onLocked();
        if (_trayStatus) _trayStatus->refresh();
    }));
    // An unlock lets the rules start again what a lock ended; a wake may find a rule holding,
    // or no longer holding.
    _systemListening.push_back(events.unlocked.connect([this] {
        _service.onUnlocked();
        if (_trayStatus) _trayStatus->refresh();
        if (_changeNotices) _changeNotices->onUnlocked();
        _rulesLookAgain();
    }));
    _systemListening.push_back(events.resumed.connect([this] {
        _service.onResumed();
        _rulesLookAgain();
    }));
    _systemListening.push_back(events.lidClosed.connect([this] { _service.onLidClosed(); }));
    _systemListening.push_back(events.lidOpened.connect([this] { _service.onLidOpened(); }));
    _systemListening.push_back(events.sessionOrPowerChanged.connect([this] { _rebuildPage(); }));
    _systemListening.push_back(events.policiesChanged.connect([this] { onPolicyChange(); }));
    _systemListening.push_back(events.timeChanged.connect([this] { _rulesLookAgain(); }));
    _systemListening.push_back(events.sessionEnding.connect([this] { onSessionEnding(); }));
}

void LumivoApp::keepLidActionWith(LidActionHold& hold) {
    _systemListening.push_back(
        _systemEvents->sessionOrPowerChanged.connect([&hold] { hold.update(); }));
    _systemListening.push_back(
        hold.notice.connect([this](const std::string& text) { showNotice(win32::widen(text)); }));
}

void LumivoApp::showNotice(const std::wstring& text) {
    if (_page) _page->showNotice(text);
}

void LumivoApp::_rulesLookAgain() {
    if (onRuleInputsChanged) onRuleInputsChanged();
}

const ThemeData& LumivoApp::_theme() const {
    return BrandTheme::forMode(_settings.settings.themeMode);
}

// The page paints itself in the fixed palette; the theme decides the system-drawn frame.
void LumivoApp::_applyTheme(const ThemeData& theme) {
    const BOOL dark = theme.dark ? TRUE : FALSE;
    // DWMWA_USE_IMMERSIVE_DARK_MODE (Windows 10 20H1 and later); older systems ignore it.
    constexpr DWORD kUseImmersiveDarkMode = 20;
    DwmSetWindowAttribute(_window.get(), kUseImmersiveDarkMode, &dark, sizeof dark);
}

// Sized once the window exists: only then does it know the DPI of the monitor it is on.
void LumivoApp::_placeCentred() {
    const HWND window = _window.get();
    _fitToWorkArea(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), GetDpiForWindow(window),
                   std::nullopt);
}

// Where the window is now, refitted: the work area or the scale may have changed meanwhile.
void LumivoApp::_refitToWorkArea() {
    const HWND window = _window.get();
    RECT current{};
    GetWindowRect(window, &current);
    _fitToWorkArea(MonitorFromRect(&current, MONITOR_DEFAULTTONEAREST), GetDpiForWindow(window),
                   current);
}

// The page at the largest scale up to the monitor's that the work area has room for, and the
// window inside the work area: a title bar or a footer off screen cannot be reached.
void LumivoApp::_fitToWorkArea(HMONITOR monitor, UINT dpi, std::optional<RECT> around) {
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    GetMonitorInfoW(monitor, &monitorInfo);
    RECT frame{};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, dpi);
    const WindowFitRequest request{
        dpi, toScreenRect(monitorInfo.rcWork),
        ScreenSize{AppConfig::windowSizeFor.width, AppConfig::windowSizeFor.height},
        ScreenSize{frame.right - frame.left, frame.bottom - frame.top}};
    const WindowFit fit =
        fitWindow(request, around ? std::optional(toScreenRect(*around)) : std::nullopt);

    // Before the move: the page lays itself out again when its size changes, at this DPI.
    setLayoutDpi(_window.get(), fit.pageDpi);
    _fittedSize = SIZE{fit.window.width(), fit.window.height()};
    SetWindowPos(_window.get(), nullptr, fit.window.left, fit.window.top, _fittedSize.cx,
                 _fittedSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE LumivoApp::_outerSizeFor(UINT dpi) const {
    RECT frame{0, 0, MulDiv(AppConfig::windowSizeFor.width, dpi, 96),
               MulDiv(AppConfig::windowSizeFor.height, dpi, 96)};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, dpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void LumivoApp::_fitPageToClient() {
    if (!_page) return;
    RECT client{};
    GetClientRect(_window.get(), &client);
    SetWindowPos(_page->window(), nullptr, 0, 0, client.right, client.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void LumivoApp::show() {
    _showAndFocus();
    RedrawWindow(_window.get(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PostMessageW(_window.get(), kMsgAfterFirstFrame, 0, 0);
}

int LumivoApp::run(bool visible) {
    if (visible) {
        show();
    } else {
        PostMessageW(_window.get(), kMsgAfterFirstFrame, 0, 0);
    }
    MSG message;
    for (;;) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (waitForWork) {
                waitForWork();
            } else {
                WaitMessage();
            }
            continue;
        }
        if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
        if (_page && _page->handleDialogMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void LumivoApp::_afterFirstFrame() {
    _tray.showIcon(window(), _scheduler);
    _syncHotkey();
    _runStartCommand();
    if (onStarted) onStarted();
}

std::vector<TrayMenuItem> LumivoApp::_trayMenu() {
    std::vector<TrayMenuItem> items{
        {"show", win32::widen(tr("Show")), [this] { _showAndFocus(); }},
        {"toggle", win32::widen(tr("Toggle lumivo")),
         [this] { _sessions.toggle(_settings.settings.timedMinutes); }},
        TrayMenuItem::separator(),
        {"on30", win32::widen(tr("Turn on 30 min")), [this] { _sessions.turnOn(30); }},
        {"on60", win32::widen(tr("Turn on 1 hour")), [this] { _sessions.turnOn(60); }},
        {"onUntil", win32::widen(tr("Turn on until off")), [this] { _sessions.turnOn(0); }},
        TrayMenuItem::separator(),
        {"options", win32::widen(tr("Options…")),
         [this] {
             _showAndFocus();
             if (_page) _page->openOptions();
         }},
        {"history", win32::widen(tr("History")),
         [this] {
             _showAndFocus();
             if (_page) _page->openHistory();
         }},
        {"quit", win32::widen(tr("Quit")), [this] { _quit(); }},
    };
    // The menu shows what the user chose; a notice would only repeat it.
    for (TrayMenuItem& item : items) {
        if (!item.action) continue;
        item.action = [this, action = std::move(item.action)] {
            const UserAction chosen(*this);
            action();
        };
    }
    return items;
}

void LumivoApp::_syncHotkey() {
    unregisterAllHotkeys(_window.get());
    if (!_settings.settings.hotkeyEnabled) return;
    const HotkeyRegistration result = registerToggleHotkey(_window.get());
    // Lumivo runs on without the hotkey; the user hears it once, not at every retry.
    if (result != HotkeyRegistration::takenByAnotherProgram || _hotkeyTakenNoticeShown) return;
    _hotkeyTakenNoticeShown = true;
    if (_page) {
        _page->showNotice(
            win32::widen(tr("Ctrl+Shift+A is used by another program, so the hotkey is off.")));
    }
}

void LumivoApp::_quit() {
    // Releases the execution state and records a running session before anything goes.
    _sessions.turnOff({.silent = true});
    unregisterAllHotkeys(_window.get());
    _tray.removeIcon();
    _page.reset();
    _window.reset();
}

void LumivoApp::_quitSoon() { PostMessageW(_window.get(), kMsgQuit, 0, 0); }

void LumivoApp::_showAndFocus() {
    const HWND window = _window.get();
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    // The work area or the scale may have changed while the window was away.
    _refitToWorkArea();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(_page ? _page->window() : window);
}

void LumivoApp::onLanguageChanged() { PostMessageW(_window.get(), kMsgSpeakAnew, 0, 0); }

// Every text is made again in the new language, and every window laid out in its direction: the
// page is made anew (with the dialog where the change was made open again), and the
// tray's menu and tooltip follow.
void LumivoApp::_speakAnew() {
    const DWORD layout = languageLayout();
    SetProcessDefaultLayout(layout);
    const HWND window = _window.get();
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      layout ? extended | WS_EX_LAYOUTRTL : extended & ~WS_EX_LAYOUTRTL);
    const bool optionsWereOpen = _page && _page->optionsOpen();
    const bool languageWasOpen = _page && _page->languageOpen();
    _page.reset();
    _page = _makePage();
    _fitPageToClient();
    if (languageWasOpen) {
        _page->openLanguage();
    } else if (optionsWereOpen) {
        _page->openOptions();
    }
    if (IsWindowVisible(window)) ShowWindow(_page->window(), SW_SHOW);
    InvalidateRect(window, nullptr, TRUE);
    _tray.setItems(_trayMenu());
    if (_trayStatus) _trayStatus->refresh();
}

void LumivoApp::_rebuildPage() {
    if (_page) _page->rebuild();
}

// The tray's pictures follow the taskbar's light or dark mode and high contrast.
void LumivoApp::_onTaskbarLookChanged(UINT message, WPARAM wp, LPARAM lp) {
    if (!_trayStatus) return;
    const auto* area = reinterpret_cast<const wchar_t*>(lp);
    const bool themeChanged =
        message == WM_SETTINGCHANGE && area &&
        CompareStringOrdinal(area, -1, L"ImmersiveColorSet", -1, TRUE) == CSTR_EQUAL;
    if (message == WM_SYSCOLORCHANGE || wp == SPI_SETHIGHCONTRAST || themeChanged) {
        _trayStatus->redraw();
    }
}

void LumivoApp::onWindowClose() { ShowWindow(_window.get(), SW_HIDE); }

void LumivoApp::onSessionEnding() {
    // Windows may end the process as soon as WM_ENDSESSION returns. The quit path records a
    // running session before it returns: the engine reports the end at once and the history is
    // written to disk inline, so the file is complete by the time Windows takes over.
    _quit();
}

void LumivoApp::onTrayIconMouseDown() { _showAndFocus(); }

void LumivoApp::onPolicyChange() {
    if (!_policies || !_policies->refresh()) return;
    _service.applyPolicies();
    if (_page) _page->applyPolicies();
    // KeepDisplayOn shows in the tooltip.
    if (_trayStatus) _trayStatus->refresh();
    if (onPoliciesChanged) onPoliciesChanged();
}

void LumivoApp::onTrayMenuItemClick(const std::string& item) { _tray.choose(item); }

LRESULT LumivoApp::onMessage(UINT message, WPARAM wp, LPARAM lp) {
    const HWND hwnd = window();
    if (_tray.handleMessage(message, wp, lp)) return 0;
    if (_systemEvents) {
        if (const auto answered = _systemEvents->handleMessage(message, wp, lp)) return *answered;
    }
    if (message == showRunningInstanceMessage() && message != 0) {
        _showAndFocus();
        return 0;
    }
    if (message == WM_COPYDATA) return _answerCommand(wp, lp);
    switch (message) {
        case kMsgAfterFirstFrame:
            _afterFirstFrame();
            return 0;
        case kMsgQuit:
            _quit();
            return 0;
        case kMsgSpeakAnew:
            _speakAnew();
            return 0;
        case WM_HOTKEY:
            // Pressed without a window to show it: the change notice does.
            if (wp == kToggleHotkeyId) _sessions.toggle(_settings.settings.timedMinutes);
            return 0;
        case WM_GETMINMAXINFO: {
            // Minimum and maximum are the one size, so nothing can resize the window.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
            if (_fittedSize.cx == 0) return 0;
            limits->ptMinTrackSize = limits->ptMaxTrackSize = POINT{_fittedSize.cx, _fittedSize.cy};
            return 0;
        }
        case WM_GETDPISCALEDSIZE:
            // The exact size for the new DPI, not a proportional guess that rounds differently.
            *reinterpret_cast<SIZE*>(lp) = _outerSizeFor(static_cast<UINT>(wp));
            return TRUE;
        case WM_DPICHANGED: {
            // Where Windows suggests, unless the page needs another scale to fit there.
            const RECT& suggested = *reinterpret_cast<const RECT*>(lp);
            _fitToWorkArea(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), LOWORD(wp),
                           suggested);
            return 0;
        }
        case WM_DISPLAYCHANGE:
            // A monitor was unplugged or its resolution changed.
            _refitToWorkArea();
            return 0;
        case WM_SIZE:
            _fitPageToClient();
            return 0;
        case WM_SETFOCUS:
            // Activation gives the window the focus; the keyboard belongs to the page.
            if (_page) SetFocus(_page->window());
            return 0;
        case WM_CLOSE:
            onWindowClose();
            return 0;
        case WM_SETTINGCHANGE:
            // The taskbar moved or grew.
            if (wp == SPI_SETWORKAREA) _refitToWorkArea();
            // High contrast on or off: the page follows at once.
            if (_page) _page->onSystemColorsChanged();
            _onTaskbarLookChanged(message, wp, lp);
            return DefWindowProcW(hwnd, message, wp, lp);
        case WM_SYSCOLORCHANGE:
            if (_page) _page->onSystemColorsChanged();
            _onTaskbarLookChanged(message, wp, lp);
            return DefWindowProcW(hwnd, message, wp, lp);
        case WM_SHOWWINDOW:
            // The page stood still while hidden; it catches up before it appears. Hidden, it
            // holds nothing that only painting needs.
            if (wp) {
                _rebuildPage();
            } else if (_page) {
                _page->onHidden();
            }
            return DefWindowProcW(hwnd, message, wp, lp);
        case WM_DESTROY:
            // Whatever ended the window, the icon must not stay behind in the tray.
            _tray.removeIcon();
            _hiddenReminders.reset();
            _changeNotices.reset();
            _trayStatus.reset();
            _systemListening.clear();
            _systemEvents.reset();
            _page.reset();
            RemovePropW(hwnd, kLayoutDpiProperty);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wp, lp);
    }
}

}  // namespace lumivo
