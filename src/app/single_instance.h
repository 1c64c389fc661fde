#pragma once

#include <windows.h>

#include "win32/unique_handle.h"

namespace lumivo {

// Lumivo runs once per sign-in session: a second copy would add a second tray icon and find
// the hotkey taken. The first instance holds a named mutex for as long as it runs.
class SingleInstance {
public:
    SingleInstance();

    bool isFirst() const { return _first; }

    // Whether a copy runs, asked without claiming the place of the running copy, for commands
    // that must not start one.
    static bool isRunning();

private:
    win32::UniqueHandle _mutex;
    bool _first;
};

// Sent to the running instance's main window: show and focus yourself.
UINT showRunningInstanceMessage();

// Finds the running instance's main window by its class, waiting a little while that instance
// is still starting, and asks it to come to the front. False when no window turned up.
bool showRunningInstance(const wchar_t* windowClass);

}  // namespace lumivo
