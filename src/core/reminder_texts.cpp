/*
 * Builds the reminder sentences as wide strings; numbers go in as given, so 3 hours reads "active
 * for 3h."
 */
#include "core/reminder_texts.h"

namespace lumivo {

std::wstring stillOnReminderText(std::int64_t hours) {
    return L"Still on? Lumivo has been active for " + std::to_wstring(hours) + L"h.";
}

std::wstring batteryLowReminderText(std::int64_t thresholdPercent) {
    return L"Battery below " + std::to_wstring(thresholdPercent) + L"%. Lumivo turned off.";
}

std::wstring taskDoneReminderText() { return L"Task timer finished."; }

}  // namespace lumivo
