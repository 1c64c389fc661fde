#include "core/rules/rule_evaluation.h"

#include <algorithm>
#include <cctype>

#include "core/i18n/translation.h"

namespace lumivo {

namespace {

using Sources = RuleMemory::Sources;

std::size_t bit(SessionSource source) { return static_cast<std::size_t>(source); }

std::string asciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The file name alone, so that a pasted full path still names its program.
std::string programName(const std::string& listed) {
    const std::string name = trimmed(listed);
    const auto slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool isTicked(const RuleSettings& settings, int weekday) {
    const std::string name = weekdayName(weekday);
    return std::find(settings.scheduleDays.begin(), settings.scheduleDays.end(), name) !=
           settings.scheduleDays.end();
}

bool scheduleHolds(const RuleSettings& settings, LocalTime local) {
    const int from = minuteOfDayFrom(settings.scheduleFrom);
    const int to = minuteOfDayFrom(settings.scheduleTo);
    if (from < 0 || to < 0) return false;
    const int now = local.minuteOfDay;
    if (from == to) return isTicked(settings, local.weekday);
    if (from < to) return isTicked(settings, local.weekday) && now >= from && now < to;
    const int yesterday = (local.weekday + 6) % 7;
    return (isTicked(settings, local.weekday) && now >= from) ||
           (isTicked(settings, yesterday) && now < to);
}

// The running program that a listed name matches: `named` while it runs, otherwise the one the
// first listed name matches. A name without an extension also matches the ".exe" of that name.
// Letters compare without case, as Windows compares file names.
std::optional<std::string> runningListedApp(const RuleSettings& settings,
                                            const std::vector<std::string>& processes,
                                            const std::string& named) {
    std::optional<std::string> first;
    for (const std::string& listed : settings.apps) {
        const std::string wanted = asciiLower(programName(listed));
        if (wanted.empty()) continue;
        const bool hasExtension = wanted.find('.') != std::string::npos;
        for (const std::string& process : processes) {
            const std::string running = asciiLower(process);
            if (running != wanted && (hasExtension || running != wanted + ".exe")) continue;
            if (process == named) return process;
            if (!first) first = process;
        }
    }
    return first;
}

void noteProgram(const RuleSettings& settings, const RuleSample& sample, RuleMemory& memory) {
    const auto app = settings.appsEnabled
                         ? runningListedApp(settings, sample.processes, memory.program)
                         : std::nullopt;
    memory.program = app.value_or(std::string{});
}

// Whether the last interval was busy, and with what.
std::optional<std::string> busyWith(const RuleSettings& settings, const ActivityRates& rates) {
    if (settings.networkKilobytesPerSecond > 0 &&
        rates.networkKilobytesPerSecond > static_cast<double>(settings.networkKilobytesPerSecond))
        return tr("network busy");
    if (settings.cpuPercent > 0 && rates.cpuPercent > static_cast<double>(settings.cpuPercent))
        return tr("CPU busy");
    return std::nullopt;
}

// A busy measurement holds the rule until two quiet ones followed it, even with no quiet
// minutes: ended by the first, a session would start and end with every other measurement.
constexpr int kQuietMeasurementsToEnd = 2;

void noteActivity(const RuleSettings& settings, const RuleSample& sample, RuleMemory& memory) {
    if (!settings.activityEnabled) {
        memory.lastBusy.reset();
        memory.busyReason.clear();
        memory.quietMeasurementsOwed = 0;
        return;
    }
    // A clock set back must not stretch the quiet period by the amount it went back.
    if (memory.lastBusy && sample.now < *memory.lastBusy) memory.lastBusy = sample.now;
    // On battery nothing is measured for a rule that may not hold there, so a measurement
    // from before must not carry over to the return of AC power.
    if (settings.onlyOnAc && !sample.onAc) memory.quietMeasurementsOwed = 0;
    if (!sample.activity) return;
    if (auto reason = busyWith(settings, *sample.activity)) {
        memory.lastBusy = sample.now;
        memory.busyReason = std::move(*reason);
        memory.quietMeasurementsOwed = kQuietMeasurementsToEnd;
    } else if (memory.quietMeasurementsOwed > 0) {
        --memory.quietMeasurementsOwed;
    }
}

// Until enough quiet measurements followed the last busy one, however long ago that was, and
// then for what is left of the quiet period.
bool activityHolds(const RuleSettings& settings, const RuleSample& sample,
                   const RuleMemory& memory) {
    if (!settings.activityEnabled || !memory.lastBusy) return false;
    if (memory.quietMeasurementsOwed > 0) return true;
    return sample.now - *memory.lastBusy < std::chrono::minutes(settings.quietMinutes);
}

struct Holding {
    Sources sources;
    std::vector<SessionOrigin> origins;  // in order of precedence
};

Holding holdingRules(const RuleSettings& settings, const RuleSample& sample,
                     const RuleMemory& memory) {
    Holding holding;
    if (settings.onlyOnAc && !sample.onAc) return holding;
    const auto add = [&holding](SessionOrigin origin) {
        holding.sources.set(bit(origin.source));
        holding.origins.push_back(std::move(origin));
    };
    if (settings.scheduleEnabled && scheduleHolds(settings, sample.local)) {
        add({SessionSource::schedule,
             fill(tr("schedule until {time}"), {{"time", settings.scheduleTo}}), " - schedule"});
    }
    if (!memory.program.empty()) {
        add({SessionSource::app, fill(tr("while {program} runs"), {{"program", memory.program}}),
             " - " + memory.program});
    }
    if (activityHolds(settings, sample, memory)) {
        add({SessionSource::activity, memory.busyReason, " - activity"});
    }
    return holding;
}

RuleAction actionFor(const std::optional<SessionOrigin>& origin, const RunningSession& session) {
    if (!session.on) return origin ? RuleAction::start : RuleAction::none;
    if (!isRuleSource(session.source)) return RuleAction::none;
    if (!origin) return RuleAction::end;
    if (origin->source != session.source) return RuleAction::switchOrigin;
    return origin->reason == session.reason ? RuleAction::none : RuleAction::rename;
}

}  // namespace

bool watchesPrograms(const RuleSettings& settings) {
    return std::any_of(settings.apps.begin(), settings.apps.end(),
                       [](const std::string& listed) { return !programName(listed).empty(); });
}

bool watchesActivity(const RuleSettings& settings) {
    return settings.networkKilobytesPerSecond > 0 || settings.cpuPercent > 0;
}

RuleOutcome evaluateRules(const RuleSettings& settings, const RuleSample& sample,
                          const RuleMemory& memory, const RunningSession& session) {
    RuleOutcome outcome;
    outcome.memory = memory;
    noteActivity(settings, sample, outcome.memory);
    noteProgram(settings, sample, outcome.memory);
    Holding holding = holdingRules(settings, sample, outcome.memory);
    outcome.memory.holding = holding.sources;
    // A rule that stopped holding may act again the next time it holds.
    outcome.memory.silenced &= holding.sources;
    std::erase_if(holding.origins, [&outcome](const SessionOrigin& origin) {
        return outcome.memory.silenced.test(bit(origin.source));
    });
    // The rule whose session runs keeps it while it holds, even when one that comes first in
    // the order starts holding too: a session is not cut in two for that.
    const auto running = std::find_if(holding.origins.begin(), holding.origins.end(),
                                      [&session](const SessionOrigin& origin) {
                                          return session.on && origin.source == session.source;
                                      });
    if (running != holding.origins.end()) {
        outcome.origin = std::move(*running);
    } else if (!holding.origins.empty()) {
        outcome.origin = std::move(holding.origins.front());
    }
    outcome.action = actionFor(outcome.origin, session);
    return outcome;
}

RuleMemory silenceHoldingRules(RuleMemory memory) {
    memory.silenced |= memory.holding;
    return memory;
}

}  // namespace lumivo
