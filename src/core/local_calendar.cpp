/*
 * Converts between instants and local wall-clock times through the C library's zone rules, in
 * whole seconds. Both directions fall back to reading the value as UTC when the library reports
 * failure, so a caller gets a time in either case.
 */
#include "core/local_calendar.h"

#include <ctime>

namespace lumivo {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;

// Keeps the count of seconds and only relabels it as local time.
local_seconds asUtc(TimePoint t) {
    return local_seconds{std::chrono::floor<seconds>(t).time_since_epoch()};
}

}  // namespace

local_seconds SystemCalendar::toLocal(TimePoint t) const {
    // floor, as a plain cast would round times before 1970 up towards the epoch.
    const auto whole = std::chrono::floor<seconds>(t);
    const std::time_t time = static_cast<std::time_t>(whole.time_since_epoch().count());
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &time) != 0) return asUtc(t);
#else
    if (localtime_r(&time, &tm) == nullptr) return asUtc(t);
#endif
    // tm counts years from 1900 and months from 0: 125 and 2 mean March 2025.
    const std::chrono::year_month_day date{std::chrono::year{tm.tm_year + 1900},
                                           std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)},
                                           std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
    return std::chrono::local_days{date} + std::chrono::hours{tm.tm_hour} +
           std::chrono::minutes{tm.tm_min} + seconds{tm.tm_sec};
}

TimePoint SystemCalendar::toInstant(local_seconds t) const {
    // Splits the time into its day and the time within it, since tm wants calendar fields.
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{t - day};
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(unsigned(date.month())) - 1;
    tm.tm_mday = static_cast<int>(unsigned(date.day()));
    tm.tm_hour = static_cast<int>(clock.hours().count());
    tm.tm_min = static_cast<int>(clock.minutes().count());
    tm.tm_sec = static_cast<int>(clock.seconds().count());
    tm.tm_isdst = -1;  // the zone's rules decide
    // A successful mktime sets the weekday; that tells a failure from one second before 1970.
    tm.tm_wday = -1;
    const std::time_t time = std::mktime(&tm);
    const auto utc = TimePoint{} + t.time_since_epoch();
    // Both signs are needed: -1 alone is also the valid result for 23:59:59 UTC on 31 December
    // 1969.
    if (time == static_cast<std::time_t>(-1) && tm.tm_wday == -1) return utc;
    return TimePoint{} + seconds{time};
}

}  // namespace lumivo
