#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "win32/unique_handle.h"

namespace lumivo {

class SettingsService;
class LumivoService;
class Scheduler;

// The one page: a child window that fills the main window's client area.
class HomePage {
public:
    HomePage(HWND parent, SettingsService& settings, LumivoService& service, Scheduler& scheduler,
             std::function<void()> onQuit);
    ~HomePage();
    HomePage(const HomePage&) = delete;
    HomePage& operator=(const HomePage&) = delete;

    HWND window() const;

    // Brings every control and text in line with the engine and the settings and repaints;
    // the shell calls it after it switched the engine from the tray menu or the hotkey.
    void rebuild();

    // The power, status and task lines as shown.
    const std::string& powerLine() const;
    const std::string& status() const;
    const std::string& taskStatus() const;

    // How the Privacy and Terms links reach the browser (tests keep them in the process).
    void setUrlOpener(std::function<void(const std::string&)> openUrl);

private:
    class State;
    std::unique_ptr<State> _state;
};

}  // namespace lumivo
