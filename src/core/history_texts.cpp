/*
 * Builds the translated lines that present a history summary: days, durations, totals and session
 * rows. The public functions share a few helpers for clock times, minutes and spans, and put the
 * pieces into translated templates with named placeholders. Day and clock texts first ask the
 * locale's own formatter and fall back to the built-in form when there is none or it returns
 * nothing. Instants go through the calendar to local time before they are formatted.
 */
#include "core/history_texts.h"

#include <algorithm>
#include <array>

#include "core/i18n/locale_formats.h"
#include "core/i18n/translation.h"

namespace lumivo {

namespace {

using std::chrono::days;
using std::chrono::local_days;
using std::chrono::year_month_day;

// Sunday comes first because weekdayIndex counts from Sunday as 0; the initials below need the
// same order. The tables hold the untranslated texts, and tr is applied at each use.
constexpr std::array kWeekdays{translatable("Sun"), translatable("Mon"), translatable("Tue"),
                               translatable("Wed"), translatable("Thu"), translatable("Fri"),
                               translatable("Sat")};
// Their own texts: a language's initials are not always its short names' first two letters,
// and two bytes of UTF-8 are not always two letters.
constexpr std::array kWeekdayInitials{translatable("Su"), translatable("Mo"), translatable("Tu"),
                                      translatable("We"), translatable("Th"), translatable("Fr"),
                                      translatable("Sa")};
// Indexed by the month's number less one, so March (3) reads entry 2.
constexpr std::array kMonths{translatable("Jan"), translatable("Feb"), translatable("Mar"),
                             translatable("Apr"), translatable("May"), translatable("Jun"),
                             translatable("Jul"), translatable("Aug"), translatable("Sep"),
                             translatable("Oct"), translatable("Nov"), translatable("Dec")};
// The history's names of the sources, as a row ends with them.
constexpr std::array kSourceNames{translatable("manual"), translatable("command line"),
                                  translatable("schedule"), translatable("app"),
                                  translatable("activity")};

// Pads values from 0 to 9 only: 7 gives "07", 42 stays "42". Negative values are not expected.
std::string twoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// 0 for Sunday to 6 for Saturday. The date must be valid, which both callers check first, or the
// index could leave the tables.
unsigned weekdayIndex(year_month_day date) {
    return std::chrono::weekday{local_days{date}}.c_encoding();
}

std::string clockText(std::chrono::local_seconds t) {
    // Subtracting the day's midnight leaves the time of day, and seconds are cut, not rounded:
    // 09:30:59 reads 09:30.
    const std::chrono::hh_mm_ss clock{
        std::chrono::floor<std::chrono::minutes>(t - std::chrono::floor<days>(t))};
    if (const auto& time = localeFormats().time) {
        if (std::string text = time(clock); !text.empty()) return text;
    }
    return twoDigits(clock.hours().count()) + ":" + twoDigits(clock.minutes().count());
}

year_month_day dateOf(std::chrono::local_seconds t) {
    return year_month_day{std::chrono::floor<days>(t)};
}

// The count must not be negative, since the cast would turn it into a huge number for the plural
// choice. Callers pass lengths already held at 0 or more.
std::string minutesText(long long minutes) {
    return fill(
        trPlural("{minutes} min", "{minutes} min", static_cast<unsigned long long>(minutes)),
        {{"minutes", std::to_string(minutes)}});
}

// "Mon 3 Mar 09:30 – 12:42", with the end's day when it is another.
std::string spanText(std::chrono::local_seconds start, std::chrono::local_seconds end) {
    const std::string day = dayText(dateOf(start));
    const std::string from = clockText(start);
    const std::string to = clockText(end);
    if (dateOf(end) == dateOf(start)) {
        return fill(tr("{day} {start} – {end}"), {{"day", day}, {"start", from}, {"end", to}});
    }
    const std::string endDay = dayText(dateOf(end));
    return fill(tr("{day} {start} – {end_day} {end}"),
                {{"day", day}, {"start", from}, {"end_day", endDay}, {"end", to}});
}

}  // namespace

std::string durationText(std::chrono::seconds length) {
    // Whole minutes, rounded down: 3599 seconds give "59 min", 3600 give "1 h 00 min" and 7500
    // give "2 h 05 min". Hours are not carried into days, so 1500 minutes read "25 h 00 min".
    const auto minutes = std::chrono::floor<std::chrono::minutes>(length).count();
    if (minutes < 60) return minutesText(std::max<long long>(minutes, 0));
    return fill(tr("{hours} h {minutes} min"),
                {{"hours", std::to_string(minutes / 60)}, {"minutes", twoDigits(minutes % 60)}});
}

std::string dayText(year_month_day date) {
    // An invalid date must stop here, before its weekday and month are used as table indexes.
    if (!date.ok()) return "?";
    if (const auto& day = localeFormats().day) {
        if (std::string text = day(date); !text.empty()) return text;
    }
    return fill(tr("{weekday} {day} {month}"),
                {{"weekday", tr(kWeekdays[weekdayIndex(date)])},
                 {"day", std::to_string(unsigned(date.day()))},
                 {"month", tr(kMonths[unsigned(date.month()) - 1])}});
}

std::string weekdayInitials(year_month_day date) {
    return date.ok() ? tr(kWeekdayInitials[weekdayIndex(date)]) : "?";
}

std::string dayTotalText(const DayTotal& day) {
    return fill(tr("{day}: {duration}"),
                {{"day", dayText(day.date)}, {"duration", durationText(day.awake)}});
}

// The label names the summary's own first day, so it stays right for whichever weekday the summary
// was made with.
std::string weekTotalText(const HistorySummary& summary) {
    return fill(
        tr("This week (from {day}): {duration}"),
        {{"day", dayText(summary.weekStart)}, {"duration", durationText(summary.thisWeek)}});
}

std::string longestSessionText(const HistorySummary& summary, const LocalCalendar& calendar) {
    if (!summary.longest) return tr("Longest session: none yet");
    // A session that crosses midnight is dated by the day it started.
    return fill(tr("Longest session: {duration}, {day}"),
                {{"duration", durationText(sessionLength(*summary.longest))},
                 {"day", dayText(dateOf(calendar.toLocal(summary.longest->startedAt.time)))}});
}

std::string sessionRowText(const SessionRecord& record, const LocalCalendar& calendar) {
    const std::string span =
        spanText(calendar.toLocal(record.startedAt.time), calendar.toLocal(record.endedAt.time));
    // The span shows the stored times while the length is capped and never negative, so the two
    // can differ: an end before the start reads "0 min". Unlike durationText, long sessions stay
    // in minutes, such as "125 min".
    const std::string length =
        minutesText(std::chrono::floor<std::chrono::minutes>(sessionLength(record)).count());
    if (!record.source) return fill(tr("{span} · {length}"), {{"span", span}, {"length", length}});
    // The enumerator's value is the index, so kSourceNames must keep the order of the source's
    // enumerators and gain an entry with each new one.
    const std::string source = tr(kSourceNames[static_cast<std::size_t>(*record.source)]);
    return fill(tr("{span} · {length} · {source}"),
                {{"span", span}, {"length", length}, {"source", source}});
}

}  // namespace lumivo
