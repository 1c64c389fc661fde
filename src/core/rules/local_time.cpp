#include "core/rules/local_time.h"

#include <ctime>

namespace lumivo {

std::optional<LocalTime> localTimeOf(TimePoint instant) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm parts{};
    // The zone is read again each time: the user may move the PC to another time zone while
    // the program runs, and the runtime would otherwise keep the zone it read first.
#ifdef _WIN32
    _tzset();
    if (localtime_s(&parts, &seconds) != 0) return std::nullopt;
#else
    tzset();
    if (!localtime_r(&seconds, &parts)) return std::nullopt;
#endif
    // tm_wday counts from Sunday; the schedule's week starts on Monday.
    return LocalTime{(parts.tm_wday + 6) % 7, parts.tm_hour * 60 + parts.tm_min};
}

}  // namespace lumivo
