// What the engine does when the user's Windows session is locked, unlocked or wakes from sleep,
// and when the lid closes.
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/session/lid_close_behavior.h"

namespace lumivo {

void LumivoService::onLocked() {
    if (_locked) return;
    _locked = true;
    if (!_isOn) return;
    const std::string& behavior = _settings.settings.lockBehavior;
    if (behavior == "end") {
        turnOff({.status = "OFF - locked"});
    } else if (behavior == "pause") {
        _pausedByLock = true;
        _letGo();
    }
}

void LumivoService::onUnlocked() {
    _locked = false;
    if (!_isOn) return;
    if (_pausedByLock) {
        // The tick asserts the execution state again.
        _pausedByLock = false;
        _holdPowerRequest();
    }
    _tick(TickCause::wake);
}

void LumivoService::onResumed() { _tick(TickCause::wake); }

void LumivoService::onLidClosed() {
    if (_lidClosed) return;
    _lidClosed = true;
    if (_isOn && lidCloseBehavior(_settings.settings, _policies.effective()) == "end") {
        turnOff({.status = "OFF - lid closed"});
    }
}

void LumivoService::onLidOpened() { _lidClosed = false; }

}  // namespace lumivo
