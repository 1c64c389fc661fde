#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/policy/managed_policies.h"
#include "core/ports/clock.h"
#include "core/ports/rule_sensors.h"
#include "core/ports/scheduler.h"
#include "core/rules/activity_meter.h"
#include "core/rules/rule_evaluation.h"
#include "core/signal.h"

namespace lumivo {

class SessionController;
class SettingsService;

// Starts and ends sessions as the rules in the settings say. Reads each part of the system only
// as often as its rule needs, and only while that rule is on and could hold: the process list
// every few seconds, the activity counters every half minute (the rule's quiet period is
// minutes), the schedule as each minute turns; nothing while every rule is off.
class AutomaticSessions {
public:
    // How long a program that starts or ends may go unnoticed.
    static constexpr std::chrono::seconds kProgramsPeriod{10};
    // The interval each activity rate is measured over.
    static constexpr std::chrono::seconds kActivityPeriod{30};

    // Under the organisation's policies (which must outlive this) every rule may be off.
    AutomaticSessions(const SettingsService& settings, SessionController& sessions,
                      Scheduler& scheduler,
                      const Clock& clock, RuleSensors& sensors,
                      const ManagedPolicies& policies = ManagedPolicies::none());
    AutomaticSessions(const AutomaticSessions&) = delete;
    AutomaticSessions& operator=(const AutomaticSessions&) = delete;

    // Evaluates the rules now and plans the next look. Call it after the policies changed,
    // after the time of day changed, after the PC woke up, and after an unlock. A change of the
    // rules in the settings needs no call: the rules hear of it as it is saved.
    void evaluateNow();

private:
    // Which sensors a look reads.
    struct Reads {
        bool programs = false;
        bool activity = false;
    };

    RuleSettings _rules() const;
    void _look(std::chrono::milliseconds elapsed);
    void _evaluate(Reads reads);
    void _planNext();
    void _apply(const RuleOutcome& outcome);
    void _start(const SessionOrigin& origin);
    void _end(bool silent);
    // A session ended: one that neither the rules nor a lock ended silences the rules that
    // hold.
    void _sessionEnded();
    bool _lockEndsSessions() const;
    // The settings were saved: when the rules in them changed, they are looked at again once
    // the change that saved them is over.
    void _settingsSaved();

    const SettingsService& _settings;
    SessionController& _sessions;
    Scheduler& _scheduler;
    const Clock& _clock;
    RuleSensors& _sensors;
    const ManagedPolicies& _policies;
    ActivityMeter _meter;
    std::vector<std::string> _programs;  // from the latest process list
    // Until each sensor is read again; zero or less means at the next look.
    std::chrono::milliseconds _untilPrograms{0};
    std::chrono::milliseconds _untilActivity{0};
    RuleMemory _memory;
    ScheduledTimer _next;
    RuleSettings _rulesAsSaved;  // the rules in the settings at the latest save
    bool _ending = false;
    Connection _endedConnection;
    Connection _settingsConnection;
};

}  // namespace lumivo
