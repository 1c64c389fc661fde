/*
 * Builds each reminder from its translated template, filling in any number before the whole text
 * is widened.
 */
#include "core/reminder_texts.h"

#include <string>

#include "core/i18n/translation.h"
#include "core/utf8_text.h"

namespace lumivo {

std::wstring stillOnReminderText(std::int64_t hours) {
    // The count both picks the plural form and fills {hours}; it must not be negative, as the
    // unsigned cast would wrap it.
    return wideText(fill(trPlural("Still on? Lumivo has been active for {hours}h.",
                                  "Still on? Lumivo has been active for {hours}h.",
                                  static_cast<unsigned long long>(hours)),
                         {{"hours", std::to_string(hours)}}));
}

std::wstring batteryLowReminderText(std::int64_t thresholdPercent) {
    return wideText(fill(tr("Battery below {percent}%. Lumivo turned off."),
                         {{"percent", std::to_string(thresholdPercent)}}));
}

std::wstring taskDoneReminderText() { return wideText(tr("Task timer finished.")); }

}  // namespace lumivo
