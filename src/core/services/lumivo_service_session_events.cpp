// What the engine does when the user's Windows session is locked, unlocked or wakes from sleep.
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"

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

}  // namespace lumivo
