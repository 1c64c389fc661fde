#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/policy/effective_policies.h"

namespace lumivo {

// One registry value as found under a policy key.
struct RawPolicyValue {
    bool isDword = false;  // REG_DWORD; any other type is ignored
    std::uint32_t dword = 0;
    std::string typeName;  // "REG_SZ", … for the report of a value of the wrong type
};

// The values found under one key, by the table's value names; a name that is not there is not
// configured in that key.
using RawPolicyValues = std::map<std::string, RawPolicyValue, std::less<>>;

// What the policies in force are, and what was ignored and why: one line per problem, naming
// the key and the value, so that the same bad value always reads the same.
struct PolicyReading {
    EffectivePolicies policies;
    std::vector<std::string> problems;
};

// The error type crash reporting receives for an ignored policy value.
class InvalidPolicyValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kMachinePolicyKey = "HKLM\\Software\\Policies\\Lumivo";
inline constexpr const char* kUserPolicyKey = "HKCU\\Software\\Policies\\Lumivo";

// The policies in force from the machine's key and the user's key: per value, a valid machine
// value wins; a value of the wrong type or out of its range is not configured and reported. An
// AllowedNudgeIntervalMin above AllowedNudgeIntervalMax of the same key contradicts itself: both
// are ignored. The two make one range, taken whole from the machine's key when it sets either.
PolicyReading readEffectivePolicies(const RawPolicyValues& machine, const RawPolicyValues& user);

}  // namespace lumivo
