// The notices the engine can raise while the page is shown.
#include <string>

#include "core/services/settings_service.h"
#include "ui/home_page_state.h"

namespace lumivo {

// The OK action captures this, so the state must outlive the dialog. It closes whichever dialog is
// on top.
void HomePage::State::_showNotice(const std::wstring& body) {
    DialogSpec spec;
    spec.body = body;
    spec.bodyStyle = Brand::mono(12);
    spec.actions.push_back(
        DialogAction{L"OK", Brand::mono(12, Brand::accent), [this] { _dialogs->closeTop(); }});
    _dialogs->open(std::move(spec));
}

void HomePage::State::_onStillOn() {
    // Without a mounted page the reminder is dropped, not kept for later.
    if (!_mounted()) return;
    _showNotice(L"Still on? Lumivo has been active for " +
                std::to_wstring(_s().stillOnReminderHours) + L"h.");
}

// Only tells the user; nothing is turned off here.
void HomePage::State::_onBatteryLow() {
    if (!_mounted()) return;
    _showNotice(L"Battery below " + std::to_wstring(_s().batteryThresholdPercent) +
                L"%. Lumivo turned off.");
}

}  // namespace lumivo
