#pragma once

#include <cstdint>
#include <string>

namespace lumivo {

// What the reminders say, the same in the window and in the notification area.
std::wstring stillOnReminderText(std::int64_t hours);
std::wstring batteryLowReminderText(std::int64_t thresholdPercent);
std::wstring taskDoneReminderText();

}  // namespace lumivo
