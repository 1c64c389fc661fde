// The controls panel: nudge and auto-off fields, start with Windows, battery auto-off with its
// threshold, and the still-on hours.
#include <string>

#include "core/page_fields.h"
#include "core/services/settings_service.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_state.h"
#include "win32/startup_service.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

// The field is given text, so the number goes in as decimal digits: 90 becomes "90". No range is
// checked here.
std::unique_ptr<NumField> numField(HWND parent, int id, std::int64_t value, const wchar_t* name) {
    return std::make_unique<NumField>(
        NumField::CreateArgs{parent, id, std::to_wstring(value), name});
}

std::unique_ptr<PillToggle> pill(HWND parent, int id, bool value, const wchar_t* name) {
    return std::make_unique<PillToggle>(PillToggle::CreateArgs{parent, id, value, name});
}

}  // namespace

// Each control starts from the setting as it stands now, so the page window and the settings must
// be ready before this runs. Later changes to the settings do not reach the controls through this
// code.
void HomePage::State::_createControlsPanel() {
    HWND page = _window.get();
    _nudge = numField(page, page_ids::kNudgeField, _s().intervalSeconds, L"Nudge (sec)");
    _autoOff = numField(page, page_ids::kAutoOffField, _s().timedMinutes, L"Auto-off (min)");
    _startWithWindows =
        pill(page, page_ids::kStartWithWindowsToggle, _s().startWithWindows, L"Start with Windows");
    _startWithWindows->onChanged = [this](bool value) { _onStartup(value); };
    _batteryAutoOff = pill(page, page_ids::kBatteryAutoOffToggle, _s().batteryAutoOffEnabled,
                           L"Battery auto-off");
    _batteryAutoOff->onChanged = [this](bool value) { _onBatteryToggle(value); };
    _batteryPct =
        numField(page, page_ids::kBatteryPercentField, _s().batteryThresholdPercent, L"Below %");
    _stillOnHrs =
        numField(page, page_ids::kStillOnField, _s().stillOnReminderHours, L"Still-on (h)");
}

void HomePage::State::_onBatteryToggle(bool value) {
    // Stays in memory even when the save fails: the engine uses it at once.
    _s().batteryAutoOffEnabled = value;
    // Takes in the threshold and the hours as typed so far, so that the save below does not go out
    // with older numbers.
    _storeControlFields();
    if (!_saveSettings()) return;
    rebuild();
}

// Changes the settings in memory only; saving is left to the caller. The nudge and auto-off fields
// are not read here. Each parser gets the current setting beside the typed text.
void HomePage::State::_storeControlFields() {
    AppSettings& settings = _s();
    settings.batteryThresholdPercent = batteryThresholdFrom(
        win32::narrow(_batteryPct->text()), settings.batteryThresholdPercent);
    settings.stillOnReminderHours =
        stillOnHoursFrom(win32::narrow(_stillOnHrs->text()), settings.stillOnReminderHours);
}

void HomePage::State::_saveControlFields() {
    _storeControlFields();
    _settings.save();
}

void HomePage::State::_onStartup(bool value) {
    if (_policy().startWithWindows) return;  // the organisation's to decide
    // The Run value is written before the setting changes, so a refusal leaves the setting as it
    // was and nothing is saved. In the other order the setting could claim a start that Windows
    // was never told about.
    if (!_writeRunValue(value, _s().startHidden)) return;
    _s().startWithWindows = value;
    if (!_saveSettings()) return;
    rebuild();
}

// Tells success by its result, so the caller can stop before touching the setting. Only a
// std::runtime_error becomes a notice and false; other exceptions are not caught here.
bool HomePage::State::_writeRunValue(bool startWithWindows, bool startHidden) {
    try {
        _startup.setEnabled(startWithWindows, startHidden);
        return true;
    } catch (const std::runtime_error& error) {
        // The registry's refusals read as a state error, as users of earlier versions saw.
        _showNotice(L"Bad state: " + win32::widen(error.what()));
        return false;
    }
}

void HomePage::setStartupService(const win32::StartupService& startup) {
    _state->useStartupService(startup);
}

}  // namespace lumivo
