#pragma once

#include <windows.h>

#include <functional>
#include <memory>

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

private:
    class State;
    std::unique_ptr<State> _state;
};

}  // namespace lumivo
