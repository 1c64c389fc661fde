#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/clock.h"
#include "core/rules/local_time.h"
#include "core/rules/rule_settings.h"
#include "core/services/session_origin.h"

namespace lumivo {

// How busy the PC was over the last sampling interval.
struct ActivityRates {
    double networkKilobytesPerSecond = 0;  // received + sent, all adapters
    double cpuPercent = 0;                 // all processors together
};

// The system as the rules see it at one instant. Only what an enabled rule needs is filled in.
struct RuleSample {
    TimePoint now{};    // quiet periods run on elapsed time, untouched by daylight saving time
    LocalTime local{};  // the schedule runs on the wall clock
    bool onAc = true;
    std::vector<std::string> processes{};  // names of the running programs ("obs64.exe")
    // None when activity was not measured this time (nor before: two readings make a rate); the
    // latest measurement then stands.
    std::optional<ActivityRates> activity{};
};

// What one evaluation hands to the next.
struct RuleMemory {
    using Sources = std::bitset<5>;  // indexed by SessionSource

    std::optional<TimePoint> lastBusy{};  // the last sample above an activity threshold
    std::string busyReason{};             // what was busy then
    // Quiet measurements still to come before the activity rule may stop holding, however short
    // its quiet period: one quiet half minute between busy ones does not end a session.
    int quietMeasurementsOwed = 0;
    std::string program{};  // the running program the program rule named last
    Sources holding{};      // the rules that held, whether silenced or not
    Sources silenced{};     // held when the user turned Lumivo off

    bool operator==(const RuleMemory&) const = default;
};

// The engine's session as the rules see it.
struct RunningSession {
    bool on = false;
    SessionSource source = SessionSource::manual;
    std::string reason{};
};

enum class RuleAction {
    none,
    start,         // no session runs and a rule holds
    end,           // the rule's session runs and no rule holds any more
    switchOrigin,  // the rule's session runs, but now another rule is the one that holds
    rename,        // the rule's session runs and its rule holds it for another reason now
};

struct RuleOutcome {
    RuleAction action = RuleAction::none;
    std::optional<SessionOrigin> origin{};  // the rule that holds and may act, if any
    RuleMemory memory{};
};

// Which rule holds and what to do about the session. The first holding rule in the order
// schedule, apps, activity names the session. The program that named a session keeps naming it
// while it runs; when it quits and another listed program runs, that one names the session. A
// session that a rule did not start is never touched. A schedule range whose end is not after its
// start runs past midnight, and the part after midnight belongs to the day it started on
// (22:00–06:00 ticked on Monday holds late on Monday and early on Tuesday); equal ends mean the
// whole day.
RuleOutcome evaluateRules(const RuleSettings& settings, const RuleSample& sample,
                          const RuleMemory& memory, const RunningSession& session);

// The user (or anything but a rule) ended a session: each rule that holds now stays quiet until
// it has stopped holding and holds again.
RuleMemory silenceHoldingRules(RuleMemory memory);

// Whether the program rule names any program, and whether the activity rule watches any
// threshold: a rule that is on but can never hold needs nothing read from the system.
bool watchesPrograms(const RuleSettings& settings);
bool watchesActivity(const RuleSettings& settings);

}  // namespace lumivo
