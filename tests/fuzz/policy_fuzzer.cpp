// Registry values under the machine's and the user's policy key, as an administrator or a
// script may have set them. Each record of the input is six bytes: which key and which value
// name, whether the value is a REG_DWORD, and the DWORD. Whatever is set, each policy in force
// lies in its row's range, a valid machine value wins over the user's, and the nudge interval
// range never has its ends crossed.
#include "core/policy/policy_reader.h"
#include "core/policy/policy_table.h"
#include "fuzz_contract.h"

using namespace lumivo;

namespace {

struct Keys {
    RawPolicyValues machine;
    RawPolicyValues user;
};

Keys keysIn(const std::uint8_t* data, std::size_t size) {
    Keys keys;
    for (std::size_t at = 0; at + 6 <= size; at += 6) {
        RawPolicyValues& values = data[at] & 1 ? keys.user : keys.machine;
        const std::size_t row = (data[at] >> 1) % (kPolicyTable.size() + 1);
        const std::string name =
            row < kPolicyTable.size() ? std::string(kPolicyTable[row].valueName) : "Unknown";
        RawPolicyValue value;
        value.isDword = data[at + 1] % 2 == 0;
        value.typeName = value.isDword ? "REG_DWORD" : "REG_SZ";
        value.dword = static_cast<std::uint32_t>(data[at + 2] | data[at + 3] << 8 |
                                                 data[at + 4] << 16 | data[at + 5] << 24);
        values[name] = value;
    }
    return keys;
}

// A policy's value in force, as a number (a switch in force reads 1).
std::optional<std::uint32_t> inForce(const EffectivePolicies& p, PolicyId id) {
    const auto number = [](const auto& value) -> std::optional<std::uint32_t> {
        if (!value) return std::nullopt;
        return static_cast<std::uint32_t>(*value);
    };
    switch (id) {
        case PolicyId::disableCursorNudge:
            return number(p.disableCursorNudge);
        case PolicyId::maxSessionMinutes:
            return number(p.maxSessionMinutes);
        case PolicyId::disableUpdates:
            return number(p.disableUpdates);
        case PolicyId::disableCrashReporting:
            return number(p.disableCrashReporting);
        case PolicyId::startWithWindows:
            return number(p.startWithWindows);
        case PolicyId::disableRules:
            return number(p.disableRules);
        case PolicyId::disableCommandLine:
            return number(p.disableCommandLine);
        case PolicyId::allowedNudgeIntervalMin:
            return number(p.allowedNudgeIntervalMin);
        case PolicyId::allowedNudgeIntervalMax:
            return number(p.allowedNudgeIntervalMax);
        case PolicyId::keepDisplayOn:
            return number(p.keepDisplayOn);
        case PolicyId::lidCloseBehavior:
            return number(p.lidCloseBehavior);
    }
    fuzz::broken("a policy of no known kind");
}

std::optional<std::uint32_t> validIn(const RawPolicyValues& values, const PolicyDefinition& row) {
    const auto found = values.find(row.valueName);
    if (found == values.end() || !found->second.isDword) return std::nullopt;
    if (!inAllowedRange(row, found->second.dword)) return std::nullopt;
    return found->second.dword;
}

bool isNudgeRangeEnd(PolicyId id) {
    return id == PolicyId::allowedNudgeIntervalMin || id == PolicyId::allowedNudgeIntervalMax;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Keys keys = keysIn(data, size);
    const PolicyReading reading = readEffectivePolicies(keys.machine, keys.user);
    for (const PolicyDefinition& row : kPolicyTable) {
        const auto value = inForce(reading.policies, row.id);
        if (value) fuzz::require(inAllowedRange(row, *value), "a policy in force out of its range");
        if (isNudgeRangeEnd(row.id)) continue;
        const auto machine = validIn(keys.machine, row);
        const auto expected = machine ? machine : validIn(keys.user, row);
        fuzz::require(value == expected, "a policy in force other than the winning key's");
    }
    const NudgeIntervalRange range = reading.policies.nudgeIntervalRange();
    fuzz::require(range.min <= range.max, "a nudge interval range with its ends crossed");
    const PolicyReading again = readEffectivePolicies(keys.machine, keys.user);
    fuzz::require(again.policies == reading.policies && again.problems == reading.problems,
                  "the same values read differently");
    return 0;
}
