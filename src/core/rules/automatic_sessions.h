#pragma once

#include <functional>

#include "core/policy/managed_policies.h"
#include "core/ports/clock.h"
#include "core/ports/rule_sensors.h"
#include "core/ports/scheduler.h"
#include "core/rules/activity_meter.h"
#include "core/rules/rule_evaluation.h"

namespace lumivo {

class LumivoService;
class SettingsService;

// Starts and ends sessions as the rules in the settings say. Looks at the system only as often
// as the enabled rules need: every few seconds for programs and activity, once a minute for a
// schedule alone, never while every rule is off.
class AutomaticSessions {
public:
    static constexpr std::chrono::seconds kSamplePeriod{5};

    // Under the organisation's policies (which must outlive this) every rule may be off.
    AutomaticSessions(const SettingsService& settings, LumivoService& engine, Scheduler& scheduler,
                      const Clock& clock, RuleSensors& sensors,
                      const ManagedPolicies& policies = ManagedPolicies::none());
    AutomaticSessions(const AutomaticSessions&) = delete;
    AutomaticSessions& operator=(const AutomaticSessions&) = delete;

    // Evaluates the rules now and plans the next look. Call it after the rules or the policies
    // changed, after the time of day changed, and after the PC woke up.
    void evaluateNow();

    // The engine ended a session: one that the rules did not end silences the rules that hold.
    void sessionEnded();

    // A rule started a session (the history records its start here).
    std::function<void(const SessionOrigin&)> onSessionStarted;

private:
    RuleSettings _rules() const;
    void _evaluate();
    void _planNext();
    void _apply(const RuleOutcome& outcome);
    void _start(const SessionOrigin& origin);
    void _end(bool silent);

    const SettingsService& _settings;
    LumivoService& _engine;
    Scheduler& _scheduler;
    const Clock& _clock;
    RuleSensors& _sensors;
    const ManagedPolicies& _policies;
    ActivityMeter _meter;
    RuleMemory _memory;
    ScheduledTimer _next;
    bool _ending = false;
};

}  // namespace lumivo
