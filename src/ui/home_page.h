#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/page/page_ports.h"
#include "win32/unique_handle.h"

namespace lumivo {

class SettingsService;
class ManagedPolicies;
class LumivoService;
class SessionController;
class Scheduler;
class FileDialog;
struct UpdateEnvironment;

// The one page: a child window that fills the main window's client area.
class HomePage {
public:
    // With `updates`, which must outlive the page, the page checks for a newer release once it
    // has started; without, it never does. `policies` (none: nothing configured) must outlive
    // the page too; the page applies them as it opens. Sessions start and end through
    // `sessions`; `service` is their engine, whose task timer and notices the page shows.
    // The history, the sound and the power line come through `ports`.
    HomePage(HWND parent, SettingsService& settings, SessionController& sessions,
             LumivoService& service, Scheduler& scheduler, PagePorts ports,
             std::function<void()> onQuit, const UpdateEnvironment* updates = nullptr,
             const ManagedPolicies* policies = nullptr);
    ~HomePage();
    HomePage(const HomePage&) = delete;
    HomePage& operator=(const HomePage&) = delete;

    HWND window() const;

    // Brings every control and text in line with the engine, the settings and the power source
    // and repaints. While the page is hidden its timer leaves it as it was (and stops when no task
    // countdown runs), so the shell calls this as it shows the window, and after it switched the
    // engine from the tray or the hotkey.
    void rebuild();

    // The organisation's policies changed: start with Windows is forced to the new policy, the
    // controls they concern are locked or unlocked, and the page is rebuilt.
    void applyPolicies();

    // The dialog manager's share of the message loop, for the page or, while one is open, its
    // top dialog: Tab and Shift+Tab walk the enabled controls in reading order, Escape closes a
    // dismissible dialog, Enter and Space reach the focused control. True when it took message
    // (and dispatched it); the loop then leaves it alone.
    bool handleDialogMessage(MSG& message);
    // Gives the keyboard to the top dialog, or to the power button when none is open.
    void focusFirstControl();
    // Opens the Options dialog over the page (the footer's OPTIONS and the tray's "Options…").
    void openOptions();
    bool optionsOpen() const;
    // The Language dialog, over the Options dialog.
    void openLanguage();
    bool languageOpen() const;
    // Opens the history of finished sessions over the page (or brings it up to date).
    void openHistory();

    // A notice with an OK button over the page, e.g. for what the shell could not set up.
    void showNotice(const std::wstring& body);

    // High contrast was switched or the system's colours changed (WM_SETTINGCHANGE,
    // WM_SYSCOLORCHANGE, which only top-level windows hear): the palette is chosen again and,
    // when it changed, the page, its controls and its dialogs are painted again in it.
    void onSystemColorsChanged();

    // The window went out of sight: what only its painting needs (the logo's picture and GDI+
    // with it, the cached fonts, the dialogs' pictures of the page) is let go; the next paint
    // makes it again.
    void onHidden();

    // The power, status and task lines as shown.
    const std::string& powerLine() const;
    const std::string& status() const;
    const std::string& taskStatus() const;

    // How the Privacy and Terms links and the update's download page reach the browser (tests
    // keep them in the process).
    void setUrlOpener(std::function<void(const std::string&)> openUrl);

    // Where MUSIC lets the user pick a sound file: the system's open dialog unless a test gives
    // its own, which must outlive the page.
    void setFileDialog(FileDialog& dialog);

private:
    class State;
    std::unique_ptr<State> _state;
};

}  // namespace lumivo
