#include "app/hidden_reminders.h"

#include "app/tray_controller.h"
#include "core/reminder_texts.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"

namespace lumivo {

HiddenReminders::HiddenReminders(HWND frame, LumivoService& service,
                                 const SettingsService& settings, TrayController& tray,
                                 std::function<void()> showFrame)
    : _frame(frame), _settings(settings), _tray(tray), _showFrame(std::move(showFrame)) {
    _listening.push_back(service.stillOn.connect(
        [this] { _remind(stillOnReminderText(_settings.settings.stillOnReminderHours)); }));
    _listening.push_back(service.batteryLow.connect(
        [this] { _remind(batteryLowReminderText(_settings.settings.batteryThresholdPercent)); }));
    // Whether the timer sound plays or not: the sound alone does not say what ended.
    _listening.push_back(service.taskDone.connect([this] { _remind(taskDoneReminderText()); }));
    _tray.onBalloonClicked = [this] { _showFrame(); };
}

// A balloon still on the screen can be clicked after this has gone.
HiddenReminders::~HiddenReminders() { _tray.onBalloonClicked = nullptr; }

void HiddenReminders::_remind(const std::wstring& text) {
    if (!_settings.settings.hiddenReminders) return;
    const bool seen = IsWindowVisible(_frame) && !IsIconic(_frame);
    if (!seen) _tray.showBalloon(text);
}

}  // namespace lumivo
