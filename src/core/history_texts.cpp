/*
 * Turns the history summary and single session records into the strings that the history view
 * shows. Instants pass through the LocalCalendar first, so the helpers for weekday, date and clock
 * work on local time only. dayText and durationText build on these helpers, and the longer texts
 * join their results. Nothing is kept between calls.
 */
#include "core/history_texts.h"

#include <algorithm>
#include <array>

namespace lumivo {

namespace {

using std::chrono::days;
using std::chrono::local_days;
using std::chrono::year_month_day;

// Spelled as UTF-8 bytes, so the output does not depend on the character set the compiler assumes
// for the source.
constexpr const char* kEnDash = "\xE2\x80\x93";
constexpr const char* kMiddleDot = "\xC2\xB7";

// In the order of weekday::c_encoding, which counts from Sunday as 0.
constexpr std::array<const char*, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

const char* weekdayName(year_month_day date) {
    return kWeekdays[std::chrono::weekday{local_days{date}}.c_encoding()];
}

std::string clockText(std::chrono::local_seconds t) {
    // floor rounds towards the past, so a time before 1970 also leaves a time of day from 0 to
    // below 24 hours.
    const std::chrono::hh_mm_ss clock{t - std::chrono::floor<days>(t)};
    return twoDigits(clock.hours().count()) + ":" + twoDigits(clock.minutes().count());
}

year_month_day dateOf(std::chrono::local_seconds t) {
    return year_month_day{std::chrono::floor<days>(t)};
}

}  // namespace

std::string durationText(std::chrono::seconds length) {
    // Started minutes are dropped: 7500 s are 125 minutes, shown as "2 h 05 min", and 59 s give "0
    // min".
    const auto minutes = std::chrono::floor<std::chrono::minutes>(length).count();
    if (minutes < 60) return std::to_string(std::max<long long>(minutes, 0)) + " min";
    return std::to_string(minutes / 60) + " h " + twoDigits(minutes % 60) + " min";
}

std::string dayText(year_month_day date) {
    // Must come before the name lookups: a month outside 1..12 would index past kMonths.
    if (!date.ok()) return "?";
    return std::string(weekdayName(date)) + " " + std::to_string(unsigned(date.day())) + " " +
           kMonths[unsigned(date.month()) - 1];
}

std::string weekdayInitials(year_month_day date) {
    // The names are ASCII, so two bytes are two letters.
    return date.ok() ? std::string(weekdayName(date), 2) : "?";
}

std::string dayTotalText(const DayTotal& day) {
    return dayText(day.date) + ": " + durationText(day.awake);
}

std::string weekTotalText(const HistorySummary& summary) {
    return "This week (from " + dayText(summary.weekStart) + "): " + durationText(summary.thisWeek);
}

std::string longestSessionText(const HistorySummary& summary, const LocalCalendar& calendar) {
    if (!summary.longest) return "Longest session: none yet";
    return "Longest session: " + durationText(sessionLength(*summary.longest)) + ", " +
           dayText(dateOf(calendar.toLocal(summary.longest->startedAt.time)));
}

std::string sessionRowText(const SessionRecord& record, const LocalCalendar& calendar) {
    const auto start = calendar.toLocal(record.startedAt.time);
    const auto end = calendar.toLocal(record.endedAt.time);
    std::string text = dayText(dateOf(start)) + " " + clockText(start) + " " + kEnDash + " ";
    if (dateOf(end) != dateOf(start)) text += dayText(dateOf(end)) + " ";
    // The length comes from sessionLength, not from the two clock times shown, which can lie
    // further apart or closer together when daylight saving changes in between. It stays in
    // minutes here, without hours.
    text +=
        clockText(end) + " " + kMiddleDot + " " +
        std::to_string(std::chrono::floor<std::chrono::minutes>(sessionLength(record)).count()) +
        " min";
    if (record.source) {
        std::string source(sessionSourceName(*record.source));
        std::replace(source.begin(), source.end(), '_', ' ');
        text += std::string(" ") + kMiddleDot + " " + source;
    }
    return text;
}

}  // namespace lumivo
