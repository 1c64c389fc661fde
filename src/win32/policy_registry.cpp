/*
 * Looks up the values named in kPolicyTable under one registry key for the machine and one for the
 * user, and hands both sets to readEffectivePolicies. Each value goes through readValue, which
 * keeps three outcomes apart: absent, unreadable (with a line in problems), and present with a
 * wrong type. A wrong type is still returned, marked as not a number and carrying the name of the
 * type found. One problems list is passed through both keys, so a failure in one does not stop the
 * other from being read.
 */
#include "win32/policy_registry.h"

#include "core/policy/policy_table.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

constexpr const wchar_t* kPolicyPath = L"Software\\Policies\\Lumivo";

// A type outside the list keeps its number: 12 gives "type 12".
std::string typeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            return "type " + std::to_string(type);
    }
}

// `what` is appended straight to the key's name: empty for the key itself, or a backslash and the
// value's name.
std::string failure(const PolicyKey& key, std::string_view what, LSTATUS result) {
    return "Policy " + std::string(key.name) + std::string(what) + " could not be read (" +
           std::to_string(result) + ")";
}

// One value: none when it is not there or cannot be read (then with a problem).
std::optional<RawPolicyValue> readValue(HKEY opened, const PolicyKey& key, std::string_view name,
                                        std::vector<std::string>& problems) {
    const std::wstring wideName = widen(std::string(name));
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD size = sizeof data;
    // RRF_NOEXPAND: the type as stored, so that a REG_EXPAND_SZ reads as what it is.
    const LSTATUS result = ::RegGetValueW(opened, nullptr, wideName.c_str(),
                                          RRF_RT_ANY | RRF_NOEXPAND, &type, &data, &size);
    if (result == ERROR_FILE_NOT_FOUND) return std::nullopt;
    // Too big for a DWORD: some other type, which is all a report needs to say.
    if (result == ERROR_MORE_DATA) return RawPolicyValue{false, 0, typeName(type)};
    if (result != ERROR_SUCCESS) {
        problems.push_back(failure(key, "\\" + std::string(name), result));
        return std::nullopt;
    }
    // Short values of other types fit in four bytes and succeed: the REG_SZ "1" takes four with
    // its terminator and is caught here, while "10" takes six and has already left as
    // ERROR_MORE_DATA.
    if (type != REG_DWORD) return RawPolicyValue{false, 0, typeName(type)};
    // The registry does not enforce the length of a REG_DWORD; with fewer than four bytes, part of
    // `data` would still be its initial zero.
    if (size != sizeof data) {
        return RawPolicyValue{false, 0, "REG_DWORD of " + std::to_string(size) + " bytes"};
    }
    return RawPolicyValue{true, data, typeName(type)};
}

}  // namespace

PolicyKey machinePolicyKey() { return {HKEY_LOCAL_MACHINE, kPolicyPath, kMachinePolicyKey}; }

PolicyKey userPolicyKey() { return {HKEY_CURRENT_USER, kPolicyPath, kUserPolicyKey}; }

RawPolicyValues readPolicyValues(const PolicyKey& key, std::vector<std::string>& problems) {
    HKEY opened = nullptr;
    const LSTATUS result = ::RegOpenKeyExW(key.root, key.path.c_str(), 0, KEY_QUERY_VALUE, &opened);
    // No key: the organisation configures nothing there, which is no problem at all.
    if (result == ERROR_FILE_NOT_FOUND) return {};
    if (result != ERROR_SUCCESS) {
        problems.push_back(failure(key, "", result));
        return {};
    }
    const UniqueKey owned(opened);
    RawPolicyValues values;
    // Only names in the table are asked for, so other values under the key go unnoticed.
    for (const PolicyDefinition& policy : kPolicyTable) {
        if (auto value = readValue(owned.get(), key, policy.valueName, problems)) {
            values.emplace(std::string(policy.valueName), std::move(*value));
        }
    }
    return values;
}

PolicyReading readPolicyRegistry(const PolicyKey& machine, const PolicyKey& user) {
    std::vector<std::string> problems;
    const RawPolicyValues machineValues = readPolicyValues(machine, problems);
    const RawPolicyValues userValues = readPolicyValues(user, problems);
    PolicyReading reading = readEffectivePolicies(machineValues, userValues);
    // Registry failures go in front of the problems readEffectivePolicies found, the machine's
    // before the user's.
    reading.problems.insert(reading.problems.begin(), problems.begin(), problems.end());
    return reading;
}

}  // namespace lumivo::win32
