#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumivo {

// What an organisation can set for Lumivo under Software\Policies\Lumivo, machine-wide (HKLM)
// or per user (HKCU). Every value is a REG_DWORD within its row's range; anything else is taken
// as not configured. The administrative templates (policies/Lumivo.admx) offer exactly these
// rows, and a test compares the two.
enum class PolicyId {
    disableCursorNudge,
    maxSessionMinutes,
    disableUpdates,
    disableCrashReporting,
    startWithWindows,
    disableRules,
    disableCommandLine,
    allowedNudgeIntervalMin,
    allowedNudgeIntervalMax,
    keepDisplayOn,
    lidCloseBehavior,
};

struct PolicyDefinition {
    PolicyId id;
    std::string_view valueName;  // the registry value's name
    std::uint32_t min;           // the allowed range of the DWORD, both ends included
    std::uint32_t max;
    std::string_view meaning;
};

// A switch policy reads 1 as "in force" and 0 as "left to the user", which is what the
// templates write for Enabled and Disabled.
inline constexpr std::array<PolicyDefinition, 11> kPolicyTable{{
    {PolicyId::disableCursorNudge, "DisableCursorNudge", 0, 1,
     "Sessions keep the PC awake but never move the cursor."},
    {PolicyId::maxSessionMinutes, "MaxSessionMinutes", 1, 100000,
     "Every session ends after at most this many minutes."},
    {PolicyId::disableUpdates, "DisableUpdates", 0, 1,
     "No update check, no update offer, no in-place update."},
    {PolicyId::disableCrashReporting, "DisableCrashReporting", 0, 1, "No crash reports are sent."},
    {PolicyId::startWithWindows, "StartWithWindows", 0, 1,
     "Start with Windows is forced off (0) or on (1)."},
    {PolicyId::disableRules, "DisableRules", 0, 1, "Schedule, app and activity rules are off."},
    {PolicyId::disableCommandLine, "DisableCommandLine", 0, 1,
     "Command-line commands other than --status, --show and --help are refused."},
    {PolicyId::allowedNudgeIntervalMin, "AllowedNudgeIntervalMin", 5, 120,
     "The shortest nudge interval, in seconds."},
    {PolicyId::allowedNudgeIntervalMax, "AllowedNudgeIntervalMax", 5, 120,
     "The longest nudge interval, in seconds."},
    {PolicyId::keepDisplayOn, "KeepDisplayOn", 0, 1,
     "Sessions keep the display on too (1), or the system alone (0)."},
    {PolicyId::lidCloseBehavior, "LidCloseBehavior", 0, 2,
     "When the lid closes: the user's choice (0), Windows' own action (1), the session ends (2)."},
}};

const PolicyDefinition& policyDefinition(PolicyId id);

// Whether value lies in the row's allowed range.
bool inAllowedRange(const PolicyDefinition& policy, std::uint32_t value);

}  // namespace lumivo
