// What the controls panel's switches and fields change: battery auto-off, start with Windows
// (the Run value), and the fields kept as the page goes.
#include <string>

#include "core/i18n/translation.h"
#include "core/ports/run_value.h"
#include "core/services/settings_service.h"
#include "ui/page/home_page_state.h"
#include "win32/wide_text.h"

namespace lumivo {

void HomePage::State::_onBatteryToggle(bool value) {
    // Stays in memory even when the save fails: the engine uses it at once.
    _s().batteryAutoOffEnabled = value;
    _storeControlFields();
    if (!_saveSettings()) return;
    rebuild();
}

void HomePage::State::_storeControlFields() { _controls->storeFields(_s()); }

void HomePage::State::_saveControlFields() {
    _storeControlFields();
    _settings.save();
}

void HomePage::State::_onStartup(bool value) {
    if (_policy().startWithWindows) return;  // the organisation's to decide
    if (!_writeRunValue(value, _s().startHidden)) return;
    _s().startWithWindows = value;
    if (!_saveSettings()) return;
    rebuild();
}

bool HomePage::State::_writeRunValue(bool startWithWindows, bool startHidden) {
    try {
        _ports.runValue.setEnabled(startWithWindows, startHidden);
        return true;
    } catch (const std::runtime_error& error) {
        // The registry's refusals read as a state error, as users of earlier versions saw.
        _showNotice(win32::widen(fill(tr("Bad state: {error}"), {{"error", error.what()}})));
        return false;
    }
}

}  // namespace lumivo
