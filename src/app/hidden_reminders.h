#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/signal.h"

namespace lumivo {

class LumivoService;
class SettingsService;
class TrayController;

// Carries the engine's reminders (still on, battery auto-off, task timer finished) to the tray
// icon as a balloon while the window is hidden or minimised, where the page's notice would wait
// unseen. A click on the balloon shows the window, where the notice is. The page raises its
// notices as before; the user can turn the balloons off in the Options.
class HiddenReminders {
public:
    // `frame` is the window whose state decides; `showFrame` brings it up. All must outlive
    // this.
    HiddenReminders(HWND frame, LumivoService& service, const SettingsService& settings,
                    TrayController& tray, std::function<void()> showFrame);
    ~HiddenReminders();
    HiddenReminders(const HiddenReminders&) = delete;
    HiddenReminders& operator=(const HiddenReminders&) = delete;

private:
    void _remind(const std::wstring& text);

    HWND _frame;
    const SettingsService& _settings;
    TrayController& _tray;
    std::function<void()> _showFrame;
    std::vector<Connection> _listening;
};

}  // namespace lumivo
