#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumivo {

// The nudge intervals, in seconds, that the page accepts and the engine uses.
struct NudgeIntervalRange {
    std::int64_t min = 5;
    std::int64_t max = 120;

    bool operator==(const NudgeIntervalRange&) const = default;
};

// What the organisation has set, each policy none when it is not configured (absent, or a
// value that was ignored). A configured policy overrides the user's setting while it is in
// force; the settings themselves are never changed by it.
struct EffectivePolicies {
    std::optional<bool> disableCursorNudge;
    std::optional<std::int64_t> maxSessionMinutes;
    std::optional<bool> disableUpdates;
    std::optional<bool> disableCrashReporting;
    std::optional<bool> startWithWindows;
    std::optional<bool> disableRules;
    std::optional<bool> disableCommandLine;
    std::optional<std::int64_t> allowedNudgeIntervalMin;
    std::optional<std::int64_t> allowedNudgeIntervalMax;
    std::optional<bool> keepDisplayOn;
    std::optional<std::int64_t> lidCloseBehavior;

    bool operator==(const EffectivePolicies&) const = default;

    // A switch set to 0 leaves the matter to the user, as if it were not configured.
    bool cursorNudgeDisabled() const { return disableCursorNudge.value_or(false); }
    bool updatesDisabled() const { return disableUpdates.value_or(false); }
    bool crashReportingDisabled() const { return disableCrashReporting.value_or(false); }
    bool rulesDisabled() const { return disableRules.value_or(false); }
    bool commandLineDisabled() const { return disableCommandLine.value_or(false); }
    bool nudgeIntervalNarrowed() const {
        return allowedNudgeIntervalMin.has_value() || allowedNudgeIntervalMax.has_value();
    }
    // The lid-close choice the organisation locks, as the setting spells it; none when it is
    // the user's. Keeping a closed laptop awake is never forced on anyone.
    std::optional<std::string> lockedLidCloseBehavior() const {
        if (lidCloseBehavior == 1) return "windows";
        if (lidCloseBehavior == 2) return "end";
        return std::nullopt;
    }
    NudgeIntervalRange nudgeIntervalRange() const {
        const NudgeIntervalRange full;
        return {allowedNudgeIntervalMin.value_or(full.min),
                allowedNudgeIntervalMax.value_or(full.max)};
    }
};

}  // namespace lumivo
