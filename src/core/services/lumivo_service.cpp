#include "core/services/lumivo_service.h"

#include <algorithm>
#include <utility>

#include "core/services/power_request_reason.h"
#include "core/services/settings_service.h"

namespace lumivo {

namespace {

using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr std::int64_t kMinBatteryThreshold = 5;
constexpr std::int64_t kMaxBatteryThreshold = 50;
constexpr std::int64_t kMinTaskMinutes = 1;
constexpr std::int64_t kMaxTaskMinutes = 1440;

std::string padded(std::int64_t value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

LumivoService::LumivoService(SettingsService& settings, const Clock& clock, Scheduler& scheduler,
                             AwakePrimitives& awake, const ManagedPolicies& policies)
    : _settings(settings),
      _clock(clock),
      _scheduler(scheduler),
      _awake(awake),
      _policies(policies),
      // Before any command or rule can start a session: a PC locked already sends no lock
      // notification.
      _locked(awake.sessionIsLocked()) {}

void LumivoService::toggle(std::int64_t minutes) {
    if (_isOn) {
        turnOff();
    } else {
        turnOn(minutes);
    }
}

void LumivoService::turnOn(std::int64_t minutes, SessionOrigin origin) {
    turnOff({.silent = true, .switching = true});
    _isOn = true;
    _origin = std::move(origin);
    _stillOnNotified = false;
    _sessionStart = _clock.now();
    _requestedMinutes = minutes;
    _applySessionLimit();
    // A session started while a paused lock lasts waits for the unlock like the others.
    _pausedByLock = _locked && _settings.settings.lockBehavior == "pause";
    try {
        if (!_pausedByLock) _holdAwake();
        _startTickTimer(seconds(intervalSeconds()));
    } catch (...) {
        // Half a session would hold the PC awake with no tick to end it.
        _endWithError();
        return;
    }
    if (!_locked && !_inputIsFresh()) {
        try {
            _nudge();
        } catch (const std::exception&) {
            // A rejected first nudge is harmless: the next tick tries again.
        }
    }
    _emit(buildStatus());
}

void LumivoService::turnOnUntil(TimePoint deadline, SessionOrigin origin) {
    const auto left = std::chrono::ceil<minutes>(deadline - _clock.now()).count();
    turnOn(std::max<std::int64_t>(left, 1), std::move(origin));
    if (!_isOn) return;
    _exactDeadline = deadline;
    _applySessionLimit();
    _armDeadline();
}

void LumivoService::_armDeadline() {
    // A timer is only as exact as the system's clock ticks, and the wall clock may be set
    // meanwhile: whenever it fires early, it waits again for what is left. Long waits are cut
    // into days, which every scheduler can express.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*_autoOffAt - _clock.now());
    const auto wait = std::clamp<std::chrono::milliseconds>(left, std::chrono::milliseconds(0),
                                                            hours(24));
    _deadlineTimer = ScheduledTimer(_scheduler, _scheduler.after(wait, [this] {
        if (!_isOn || !_autoOffAt) return;
        if (_clock.now() < *_autoOffAt) return _armDeadline();
        turnOff({.status = "OFF - timer ended"});
    }));
}

void LumivoService::renameSession(SessionOrigin origin) {
    if (!_isOn) return;
    _origin = std::move(origin);
    // A paused lock holds no request; the unlock makes one with the new name.
    if (!_pausedByLock) _holdPowerRequest();
    _emit(buildStatus());
}

void LumivoService::attachToSession(std::unique_ptr<SessionAttachment> attachment) {
    if (_isOn) _attachment = std::move(attachment);
}

void LumivoService::turnOff(TurnOffOptions options) {
    _tickTimer.reset();
    _deadlineTimer.reset();
    // Whatever belonged to the session stops before anyone hears of its end.
    _attachment.reset();
    const bool wasOn = _isOn;
    _isOn = false;
    _autoOffAt.reset();
    _sessionStart.reset();
    _requestedMinutes = 0;
    _exactDeadline.reset();
    _sessionMinutes = 0;
    _pausedByLock = false;
    _letGo();
    if (wasOn && !options.switching) sessionEnded.emit();
    // After sessionEnded, whose listeners may still ask where the session came from.
    _origin = {};
    if (options.silent) return;
    _emit(options.status);
}

void LumivoService::applyPolicies() {
    if (!_isOn) return;
    _applySessionLimit();
    if (_endIfPastDeadline()) return;
    // A limit that now comes before the deadline ends the session on time, not at a tick.
    if (_exactDeadline) _armDeadline();
}

// The session's deadline from what it was turned on for and the organisation's limit, which
// also ends sessions meant to run until turned off.
void LumivoService::_applySessionLimit() {
    if (!_sessionStart) return;
    std::int64_t minutes = _requestedMinutes;
    const std::optional<std::int64_t> limit = _policies.effective().maxSessionMinutes;
    if (limit && (minutes < 1 || minutes > *limit)) minutes = *limit;
    _sessionMinutes = minutes;
    _autoOffAt.reset();
    if (minutes >= 1) {
        _autoOffAt = *_sessionStart + std::chrono::minutes(std::min(minutes, kMaxAutoOffMinutes));
    }
    // A session until a time of day ends at that time exactly, unless the limit comes first.
    if (_exactDeadline && (!_autoOffAt || *_exactDeadline < *_autoOffAt)) {
        _autoOffAt = _exactDeadline;
    }
}

bool LumivoService::_endIfPastDeadline() {
    if (!_autoOffAt || _clock.now() <= *_autoOffAt) return false;
    turnOff({.silent = true});
    _emit("OFF - timer ended");
    return true;
}

void LumivoService::_nudge() {
    // Under the organisation's policy the session still holds the execution state; only the
    // cursor stays where it is.
    if (_policies.effective().cursorNudgeDisabled() || !keepsDisplayOn()) return;
    _awake.jiggleCursor();
}

int LumivoService::intervalSeconds() const {
    const NudgeIntervalRange allowed = _policies.effective().nudgeIntervalRange();
    return static_cast<int>(
        std::clamp<std::int64_t>(_settings.settings.intervalSeconds, allowed.min, allowed.max));
}

std::string LumivoService::buildStatus() const {
    if (!_isOn) return "OFF";
    const auto elapsed = _sessionStart ? _clock.now() - *_sessionStart
                                       : std::chrono::system_clock::duration::zero();
    std::string status = "ON - Awake " + _fmt(elapsed);
    if (_sessionMinutes >= 1) status += " - auto-off " + std::to_string(_sessionMinutes) + "m";
    return status + _origin.statusSuffix;
}

void LumivoService::_tick(TickCause cause) {
    if (!_isOn) return;
    if (_endIfPastDeadline()) return;
    if (_checkBattery()) return;
    _checkStillOn();
    try {
        if (!_pausedByLock) {
            _awake.setLumivo(true, _scope());
            // The user may have let the display sleep, or kept it on, since the request was made.
            if (_requestScope != _scope()) _holdPowerRequest();
        }
    } catch (...) {
        _endWithError();
        return;
    }
    // Fresh input already keeps the idle clock at zero, and a nudge under the user's hand would
    // make the cursor jump.
    if (!_locked && !_inputIsFresh()) {
        try {
            _nudge();
        } catch (...) {
            if (cause == TickCause::timer) {
                _endWithError();
                return;
            }
        }
    }
    _emit(buildStatus());
    if (_tickTimer) _maybeReschedule(intervalSeconds());
}

// The session's hold on the PC: the execution state and a power request that says why.
void LumivoService::_holdAwake() {
    _awake.setLumivo(true, _scope());
    _holdPowerRequest();
}

void LumivoService::_holdPowerRequest() {
    _requestScope = _scope();
    _awake.setPowerRequest(powerRequestReason(_origin, _autoOffAt, _clock.now()), *_requestScope);
}

bool LumivoService::keepsDisplayOn() const {
    return _policies.effective().keepDisplayOn.value_or(_settings.settings.keepDisplayOn);
}

AwakeScope LumivoService::_scope() const {
    return keepsDisplayOn() ? AwakeScope::systemAndDisplay : AwakeScope::system;
}

void LumivoService::_endWithError() {
    turnOff({.silent = true});
    _emit("OFF - error");
}

void LumivoService::_letGo() {
    _requestScope.reset();
    _awake.setPowerRequest(std::nullopt, _scope());
    _awake.setLumivo(false, _scope());
}

bool LumivoService::_inputIsFresh() {
    if (!_settings.settings.nudgeOnlyWhenIdle) return false;
    const std::optional<std::uint32_t> sinceInput = _awake.millisecondsSinceLastInput();
    // A tick one interval after the last nudge sees that nudge a little less than an interval
    // ago: the second of slack keeps such a nudge from counting as the user's.
    constexpr std::int64_t kSlackMs = 1000;
    return sinceInput &&
           std::int64_t{*sinceInput} < intervalSeconds() * std::int64_t{1000} - kSlackMs;
}

void LumivoService::_maybeReschedule(int periodSeconds) {
    if (_tickInterval == seconds(periodSeconds)) return;
    _startTickTimer(seconds(periodSeconds));
}

void LumivoService::_startTickTimer(seconds period) {
    _tickInterval = period;
    _tickTimer = ScheduledTimer(_scheduler, _scheduler.every(period, [this] { _tick(); }));
}

void LumivoService::_checkStillOn() {
    if (!_isOn || _stillOnNotified || !_sessionStart) return;
    const std::int64_t reminderHours = _settings.settings.stillOnReminderHours;
    if (reminderHours <= 0) return;
    const auto elapsedHours = duration_cast<hours>(_clock.now() - *_sessionStart).count();
    if (elapsedHours < reminderHours) return;
    _stillOnNotified = true;
    stillOn.emit();
}

bool LumivoService::_checkBattery() {
    const AppSettings& settings = _settings.settings;
    if (!settings.batteryAutoOffEnabled || !_isOn) return false;
    const PowerInfo info = _awake.getPowerInfo();
    if (info.onAc || !info.percent) return false;
    const std::int64_t threshold = std::clamp(settings.batteryThresholdPercent,
                                              kMinBatteryThreshold, kMaxBatteryThreshold);
    if (*info.percent > threshold) return false;
    turnOff({.silent = true});
    _emit("OFF - battery low");
    batteryLow.emit();
    return true;
}

void LumivoService::_emit(const std::string& status) const {
    statusChanged.emit(status);
}

std::string LumivoService::_fmt(std::chrono::system_clock::duration d) {
    // A clock set back during a session must not show a negative time.
    const auto total = std::max<std::int64_t>(0, duration_cast<seconds>(d).count());
    return padded(total / 3600) + ":" + padded(total / 60 % 60) + ":" + padded(total % 60);
}

void LumivoService::startTaskTimer(std::int64_t minutes) {
    const std::int64_t clamped = std::clamp(minutes, kMinTaskMinutes, kMaxTaskMinutes);
    _taskEndsAt = _clock.now() + std::chrono::minutes(clamped);
}

void LumivoService::pollTaskTimer() {
    if (!_taskEndsAt || _clock.now() < *_taskEndsAt) return;
    // Cleared before the callback, so each countdown reports its end exactly once.
    _taskEndsAt.reset();
    taskDone.emit();
}

std::optional<std::string> LumivoService::taskRemainingHms() const {
    if (!_taskEndsAt) return std::nullopt;
    const auto left = std::max<std::int64_t>(0, duration_cast<seconds>(*_taskEndsAt - _clock.now()).count());
    return padded(left / 60) + ":" + padded(left % 60);
}

void LumivoService::clearTaskTimer() { _taskEndsAt.reset(); }

}  // namespace lumivo
