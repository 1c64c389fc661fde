#include "core/services/power_request_reason.h"

#include <ctime>

#include "core/i18n/translation.h"

namespace lumivo {

namespace {

// `at` in local time as `format` spells it; none when the platform cannot express it.
std::optional<std::string> localText(TimePoint at, const char* format) {
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &t) != 0) return std::nullopt;
#else
    if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
#endif
    char text[32];
    if (std::strftime(text, sizeof text, format, &tm) == 0) return std::nullopt;
    return std::string(text);
}

}  // namespace

std::string powerRequestReason(const SessionOrigin& origin, std::optional<TimePoint> endsAt,
                               TimePoint now) {
    if (!origin.reason.empty()) return fill(tr("Lumivo: {reason}"), {{"reason", origin.reason}});
    if (endsAt) {
        // A bare time of day would name the wrong day for a session of days.
        const bool today = *endsAt - now < std::chrono::hours(24);
        if (const auto at = localText(*endsAt, today ? "%H:%M" : "%Y-%m-%d %H:%M")) {
            return fill(tr("Lumivo: until {time}"), {{"time", *at}});
        }
    }
    return tr("Lumivo: until turned off");
}

}  // namespace lumivo
