#include "core/rules/automatic_sessions.h"

#include <stdexcept>

#include "core/services/settings_service.h"
#include "core/session/session_controller.h"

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

AutomaticSessions::AutomaticSessions(const SettingsService& settings, SessionController& sessions,
                                     Scheduler& scheduler, const Clock& clock, RuleSensors& sensors,
                                     const ManagedPolicies& policies)
    : _settings(settings),
      _sessions(sessions),
      _scheduler(scheduler),
      _clock(clock),
      _sensors(sensors),
      _policies(policies),
      _rulesAsSaved(settings.settings.rules),
      _endedConnection(sessions.ended.connect([this] { _sessionEnded(); })),
      _settingsConnection(settings.changed.connect([this] { _settingsSaved(); })) {}

void AutomaticSessions::evaluateNow() {
    _next.reset();
    _untilPrograms = milliseconds::zero();
    _untilActivity = milliseconds::zero();
    _look(milliseconds::zero());
}

void AutomaticSessions::_settingsSaved() {
    if (_settings.settings.rules == _rulesAsSaved) return;
    _rulesAsSaved = _settings.settings.rules;
    // Not from inside the save: whoever saved finishes first, as when a control changed a rule.
    _next = ScheduledTimer(_scheduler,
                           _scheduler.after(milliseconds::zero(), [this] { evaluateNow(); }));
}

void AutomaticSessions::_sessionEnded() {
    // A lock is not the user turning Lumivo off: the rules hold as before once it is lifted.
    if (!_ending && !_lockEndsSessions()) _memory = silenceHoldingRules(_memory);
}

// While a lock that ends sessions lasts, a rule that holds waits for the unlock to start one.
bool AutomaticSessions::_lockEndsSessions() const {
    return _sessions.engine().locked() && _settings.settings.lockBehavior == "end";
}

// The organisation's policy turns every rule off, whatever the settings keep; a session a rule
// started then ends as when its rule is turned off.
RuleSettings AutomaticSessions::_rules() const {
    if (_policies.effective().rulesDisabled()) return {};
    return _settings.settings.rules;
}

// One wake-up: the sensors whose period ran out in the elapsed time are read, the rules are
// evaluated, and the next wake-up is planned.
void AutomaticSessions::_look(milliseconds elapsed) {
    const auto due = [elapsed](milliseconds& until, milliseconds period) {
        until -= elapsed;
        if (until > milliseconds::zero()) return false;
        until = period;
        return true;
    };
    Reads reads;
    reads.programs = due(_untilPrograms, kProgramsPeriod);
    reads.activity = due(_untilActivity, kActivityPeriod);
    _evaluate(reads);
    _planNext();
}

void AutomaticSessions::_planNext() {
    const RuleSettings rules = _rules();
    std::optional<milliseconds> delay;
    const auto sooner = [&delay](milliseconds candidate) {
        if (!delay || candidate < *delay) delay = candidate;
    };
    if (rules.scheduleEnabled) sooner(untilNextMinute(_clock.now()));
    if (rules.appsEnabled && watchesPrograms(rules)) sooner(_untilPrograms);
    if (rules.activityEnabled && watchesActivity(rules)) sooner(_untilActivity);
    if (!delay) return;
    _next = ScheduledTimer(_scheduler,
                           _scheduler.after(*delay, [this, elapsed = *delay] { _look(elapsed); }));
}

void AutomaticSessions::_evaluate(Reads reads) {
    const RuleSettings rules = _rules();
    RuleSample sample;
    sample.now = _clock.now();
    sample.local = localTimeOf(sample.now).value_or(LocalTime{});
    try {
        if (rules.onlyOnAc) sample.onAc = _sensors.onAcPower();
        // On battery under "only on AC power" no rule holds, so nothing else is worth reading.
        const bool programsMayHold = rules.appsEnabled && watchesPrograms(rules) && sample.onAc;
        const bool activityMayHold = rules.activityEnabled && watchesActivity(rules) && sample.onAc;
        if (!programsMayHold) {
            _programs.clear();
        } else if (reads.programs) {
            _programs = _sensors.runningProcessNames();
        }
        if (!activityMayHold) {
            _meter.reset();
        } else if (reads.activity) {
            sample.activity = _meter.add(_sensors.activityCounters());
        }
    } catch (const std::runtime_error&) {
        // Half a picture of the system could end a session that should go on: keep everything
        // as it is, and look again next time.
        return;
    }
    sample.processes = _programs;
    const LumivoService& engine = _sessions.engine();
    const RuleOutcome outcome = evaluateRules(
        rules, sample, _memory, {engine.isOn(), engine.origin().source, engine.origin().reason});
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
        case RuleAction::rename:
            // Still the same rule's session, and one record in the history.
            _sessions.rename(*outcome.origin);
            return;
    }
}

void AutomaticSessions::_start(const SessionOrigin& origin) {
    if (_lockEndsSessions()) return;
    _sessions.turnOn(0, origin);
}

void AutomaticSessions::_end(bool silent) {
    struct Ending {
        bool& flag;
        explicit Ending(bool& f) : flag(f) { flag = true; }
        ~Ending() { flag = false; }
    } ending(_ending);
    _sessions.turnOff({.silent = silent, .status = "OFF - rule ended"});
}

}  // namespace lumivo
