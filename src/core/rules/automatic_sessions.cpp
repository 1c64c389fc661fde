#include "core/rules/automatic_sessions.h"

#include <stdexcept>

#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"

namespace lumivo {

namespace {

using std::chrono::milliseconds;

// Past the turn of the minute, so that the local time read then shows the new minute.
constexpr milliseconds kPastTheMinute{250};

milliseconds untilNextMinute(TimePoint now) {
    const auto intoMinute =
        std::chrono::duration_cast<milliseconds>(now.time_since_epoch()) % std::chrono::minutes(1);
    const milliseconds left = std::chrono::minutes(1) - intoMinute;
    return (left < milliseconds::zero() ? left + std::chrono::minutes(1) : left) + kPastTheMinute;
}

}  // namespace

AutomaticSessions::AutomaticSessions(const SettingsService& settings, LumivoService& engine,
                                     Scheduler& scheduler, const Clock& clock, RuleSensors& sensors,
                                     const ManagedPolicies& policies)
    : _settings(settings),
      _engine(engine),
      _scheduler(scheduler),
      _clock(clock),
      _sensors(sensors),
      _policies(policies) {}

void AutomaticSessions::evaluateNow() {
    _next.reset();
    _evaluate();
    _planNext();
}

void AutomaticSessions::sessionEnded() {
    if (!_ending) _memory = silenceHoldingRules(_memory);
}

// The organisation's policy turns every rule off, whatever the settings keep; a session a rule
// started then ends as when its rule is turned off.
RuleSettings AutomaticSessions::_rules() const {
    if (_policies.effective().rulesDisabled()) return {};
    return _settings.settings.rules;
}

void AutomaticSessions::_planNext() {
    const RuleSettings rules = _rules();
    if (!rules.anyEnabled()) return;
    const milliseconds delay = rules.appsEnabled || rules.activityEnabled
                                   ? milliseconds(kSamplePeriod)
                                   : untilNextMinute(_clock.now());
    _next = ScheduledTimer(_scheduler, _scheduler.after(delay, [this] {
        _evaluate();
        _planNext();
    }));
}

void AutomaticSessions::_evaluate() {
    const RuleSettings rules = _rules();
    RuleSample sample;
    sample.now = _clock.now();
    sample.local = localTimeOf(sample.now).value_or(LocalTime{});
    if (!rules.activityEnabled) _meter.reset();
    try {
        if (rules.onlyOnAc) sample.onAc = _sensors.onAcPower();
        if (rules.appsEnabled) sample.processes = _sensors.runningProcessNames();
        if (rules.activityEnabled) sample.activity = _meter.add(_sensors.activityCounters());
    } catch (const std::runtime_error&) {
        // Half a picture of the system could end a session that should go on: keep everything
        // as it is, and look again next time.
        return;
    }
    const RuleOutcome outcome =
        evaluateRules(rules, sample, _memory, {_engine.isOn(), _engine.origin().source});
    _memory = outcome.memory;
    _apply(outcome);
}

void AutomaticSessions::_apply(const RuleOutcome& outcome) {
    switch (outcome.action) {
        case RuleAction::none:
            return;
        case RuleAction::start:
            _start(*outcome.origin);
            return;
        case RuleAction::end:
            _end(false);
            return;
        case RuleAction::switchOrigin:
            // Two sessions in the history, each with the rule that held it.
            _end(true);
            _start(*outcome.origin);
            return;
    }
}

void AutomaticSessions::_start(const SessionOrigin& origin) {
    _engine.turnOn(0, origin);
    if (onSessionStarted) onSessionStarted(origin);
}

void AutomaticSessions::_end(bool silent) {
    struct Ending {
        bool& flag;
        explicit Ending(bool& f) : flag(f) { flag = true; }
        ~Ending() { flag = false; }
    } ending(_ending);
    _engine.turnOff({.silent = silent, .status = "OFF - rule ended"});
}

}  // namespace lumivo
