#pragma once

#include <functional>
#include <vector>

#include "ui/options/options_form.h"

namespace lumivo {

struct RuleSettings;

// Control ids of the Rules section, so that tests and accessibility tools can find them.
namespace rules_ids {
constexpr int kScheduleToggle = 300;
constexpr int kFirstDay = 301;  // Monday; Sunday is kFirstDay + 6
constexpr int kFromField = 310;
constexpr int kToField = 311;
constexpr int kAppsToggle = 320;
constexpr int kAppsField = 321;
constexpr int kActivityToggle = 330;
constexpr int kNetworkField = 331;
constexpr int kCpuField = 332;
constexpr int kQuietField = 333;
constexpr int kOnlyOnAcToggle = 340;
}  // namespace rules_ids

// What the Rules section works on.
struct RulesSectionServices {
    RuleSettings& rules;
    // Saves the settings; tells the user and returns false when they cannot be saved.
    std::function<bool()> save;
};

// The rules as sections of an options form: the schedule (on/off, days, from, to), programs
// (on/off and the list), activity (on/off and its three thresholds) and "Only on AC power".
// Each change is saved at once; one that cannot be saved, or a text that is no time or number
// in range, leaves the control showing what is stored.
std::vector<FormSection> ruleSections(HWND dialog, RulesSectionServices services);

}  // namespace lumivo
