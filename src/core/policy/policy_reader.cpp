#include "core/policy/policy_reader.h"

#include <optional>

#include "core/policy/policy_table.h"

namespace lumivo {

namespace {

std::string ignoredText(const char* key, const PolicyDefinition& policy, const std::string& why) {
    return "Policy " + std::string(key) + "\\" + std::string(policy.valueName) + " ignored: " + why;
}

// The value of one key, when it is there and valid.
std::optional<std::uint32_t> validValue(const RawPolicyValues& values, const char* key,
                                        const PolicyDefinition& policy,
                                        std::vector<std::string>& problems) {
    const auto found = values.find(policy.valueName);
    if (found == values.end()) return std::nullopt;
    const RawPolicyValue& raw = found->second;
    if (!raw.isDword) {
        problems.push_back(ignoredText(key, policy, raw.typeName + " is not a REG_DWORD"));
        return std::nullopt;
    }
    if (!inAllowedRange(policy, raw.dword)) {
        problems.push_back(ignoredText(key, policy,
                                       std::to_string(raw.dword) + " is outside " +
                                           std::to_string(policy.min) + "-" +
                                           std::to_string(policy.max)));
        return std::nullopt;
    }
    return raw.dword;
}

void setPolicy(EffectivePolicies& policies, PolicyId id, std::uint32_t value) {
    const bool on = value != 0;
    switch (id) {
        case PolicyId::disableCursorNudge:
            policies.disableCursorNudge = on;
            break;
        case PolicyId::maxSessionMinutes:
            policies.maxSessionMinutes = value;
            break;
        case PolicyId::disableUpdates:
            policies.disableUpdates = on;
            break;
        case PolicyId::disableCrashReporting:
            policies.disableCrashReporting = on;
            break;
        case PolicyId::startWithWindows:
            policies.startWithWindows = on;
            break;
        case PolicyId::disableRules:
            policies.disableRules = on;
            break;
        case PolicyId::disableCommandLine:
            policies.disableCommandLine = on;
            break;
        case PolicyId::allowedNudgeIntervalMin:
            policies.allowedNudgeIntervalMin = value;
            break;
        case PolicyId::allowedNudgeIntervalMax:
            policies.allowedNudgeIntervalMax = value;
            break;
    }
}

// A range whose ends cross cannot be honoured either way round; keeping one end alone would
// enforce a range the organisation never asked for.
void dropContradictoryNudgeRange(EffectivePolicies& policies, std::vector<std::string>& problems) {
    const auto& min = policies.allowedNudgeIntervalMin;
    const auto& max = policies.allowedNudgeIntervalMax;
    if (!min || !max || *min <= *max) return;
    problems.push_back("Policies AllowedNudgeIntervalMin (" + std::to_string(*min) +
                       ") and AllowedNudgeIntervalMax (" + std::to_string(*max) +
                       ") ignored: the minimum is above the maximum");
    policies.allowedNudgeIntervalMin.reset();
    policies.allowedNudgeIntervalMax.reset();
}

}  // namespace

PolicyReading readEffectivePolicies(const RawPolicyValues& machine, const RawPolicyValues& user) {
    PolicyReading reading;
    for (const PolicyDefinition& policy : kPolicyTable) {
        std::optional<std::uint32_t> value =
            validValue(machine, kMachinePolicyKey, policy, reading.problems);
        // The user's value is still checked, so that a bad one is reported whichever wins.
        const std::optional<std::uint32_t> userValue =
            validValue(user, kUserPolicyKey, policy, reading.problems);
        if (!value) value = userValue;
        if (value) setPolicy(reading.policies, policy.id, *value);
    }
    dropContradictoryNudgeRange(reading.policies, reading.problems);
    return reading;
}

}  // namespace lumivo
