#include "core/policy/policy_reader.h"

#include <map>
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
    // The map's std::less<> lets the string_view name be looked up without building a std::string.
    // A missing name gives none and no problem line.
    const auto found = values.find(policy.valueName);
    if (found == values.end()) return std::nullopt;
    const RawPolicyValue& raw = found->second;
    // Checked before the range: dword defaults to 0, which would pass as a valid value for a
    // switch policy.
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
        case PolicyId::keepDisplayOn:
            policies.keepDisplayOn = on;
            break;
        case PolicyId::lidCloseBehavior:
            policies.lidCloseBehavior = value;
            break;
    }
}

using ValidValues = std::map<PolicyId, std::uint32_t>;

bool isNudgeRangeEnd(PolicyId id) {
    return id == PolicyId::allowedNudgeIntervalMin || id == PolicyId::allowedNudgeIntervalMax;
}

// A range whose ends cross cannot be honoured either way round; keeping one end alone would
// enforce a range the organisation never asked for.
void dropContradictoryNudgeRange(ValidValues& values, const char* key,
                                 std::vector<std::string>& problems) {
    const auto min = values.find(PolicyId::allowedNudgeIntervalMin);
    const auto max = values.find(PolicyId::allowedNudgeIntervalMax);
    // One end alone cannot contradict anything, and equal ends are a valid range: 30 and 30 stay,
    // 60 and 30 go.
    if (min == values.end() || max == values.end() || min->second <= max->second) return;
    problems.push_back("Policies " + std::string(key) + "\\AllowedNudgeIntervalMin (" +
                       std::to_string(min->second) + ") and AllowedNudgeIntervalMax (" +
                       std::to_string(max->second) + ") ignored: the minimum is above the maximum");
    // The message above reads through both iterators, so erasing comes last. Erasing one map
    // element leaves the iterator to the other valid.
    values.erase(min);
    values.erase(max);
}

// The valid values of one key, its own contradictions dropped.
ValidValues validValues(const RawPolicyValues& values, const char* key,
                        std::vector<std::string>& problems) {
    ValidValues valid;
    for (const PolicyDefinition& policy : kPolicyTable) {
        if (const auto value = validValue(values, key, policy, problems)) valid[policy.id] = *value;
    }
    // Needs both ends, so it runs after the whole table has been read.
    dropContradictoryNudgeRange(valid, key, problems);
    return valid;
}

std::optional<std::uint32_t> valueIn(const ValidValues& values, PolicyId id) {
    const auto found = values.find(id);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// Sees only values that passed the checks: a machine key with 60 as minimum and 30 as maximum has
// lost both by now, so the user's range applies. One valid end is enough to claim the range.
bool setsNudgeRange(const ValidValues& values) {
    return values.contains(PolicyId::allowedNudgeIntervalMin) ||
           values.contains(PolicyId::allowedNudgeIntervalMax);
}

}  // namespace

PolicyReading readEffectivePolicies(const RawPolicyValues& machine, const RawPolicyValues& user) {
    PolicyReading reading;
    // The user's key is still checked, so that a bad value is reported whichever key wins.
    const ValidValues fromMachine = validValues(machine, kMachinePolicyKey, reading.problems);
    const ValidValues fromUser = validValues(user, kUserPolicyKey, reading.problems);
    // The nudge range is one setting: mixing one key's minimum with the other's maximum would
    // let a user's key undo the machine's range, so the machine's pair wins whole.
    const ValidValues& rangeFrom = setsNudgeRange(fromMachine) ? fromMachine : fromUser;
    for (const PolicyDefinition& policy : kPolicyTable) {
        const bool rangeEnd = isNudgeRangeEnd(policy.id);
        std::optional<std::uint32_t> value = valueIn(rangeEnd ? rangeFrom : fromMachine, policy.id);
        // Tests for presence, not for a nonzero value: a machine 0 for DisableUpdates beats a
        // user's 1. A range end gets no fallback: with only a minimum from the machine, the user's
        // maximum is not used.
        if (!value && !rangeEnd) value = valueIn(fromUser, policy.id);
        if (value) setPolicy(reading.policies, policy.id, *value);
    }
    return reading;
}

}  // namespace lumivo
