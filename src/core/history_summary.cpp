/*
 * Turns recorded sessions into the totals and lists of a history summary. Each record becomes a
 * time span as long as sessionLength says, and a total is the sum of the spans' overlaps with a
 * window: one local calendar day, or the week so far. The calendar converts between instants and
 * local days. No state is kept between calls.
 */
#include "core/history_summary.h"

#include <algorithm>
#include <iterator>

#include "core/services/analytics_service.h"

namespace lumivo {

namespace {

using std::chrono::days;
using std::chrono::local_days;
using std::chrono::seconds;

struct Span {
    TimePoint begin;
    TimePoint end;
};

// The end comes from the capped length, not from endedAt, so a record that ends before it starts
// becomes an empty span and adds nothing.
Span spanOf(const SessionRecord& record) {
    const TimePoint begin = record.startedAt.time;
    return Span{begin, begin + sessionLength(record)};
}

seconds overlap(const Span& a, const Span& b) {
    const TimePoint begin = std::max(a.begin, b.begin);
    const TimePoint end = std::min(a.end, b.end);
    // Spans that lie apart or only touch give 0, not a negative time. Part seconds are dropped per
    // overlap, so the two shares of a session split at midnight may sum to one second less than
    // its length.
    return end > begin ? std::chrono::floor<seconds>(end - begin) : seconds{0};
}

local_days localDayOf(TimePoint t, const LocalCalendar& calendar) {
    return std::chrono::floor<days>(calendar.toLocal(t));
}

// From the day's first instant to the next day's, on the zone's own rules: 23 or 25 hours on
// the days daylight saving time starts or ends.
Span spanOfDay(local_days day, const LocalCalendar& calendar) {
    return Span{calendar.toInstant(day), calendar.toInstant(day + days{1})};
}

seconds awakeWithin(const std::vector<SessionRecord>& sessions, const Span& window) {
    seconds total{0};
    for (const auto& record : sessions) total += overlap(spanOf(record), window);
    return total;
}

std::vector<SessionRecord> newestFirst(const std::vector<SessionRecord>& sessions,
                                       std::size_t count) {
    std::vector<SessionRecord> sorted = sessions;
    // Equal ends keep the file's order, later records first.
    std::reverse(sorted.begin(), sorted.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.endedAt.time > b.endedAt.time; });
    // Only shortens: resizing a shorter list would pad it with empty records.
    if (sorted.size() > count) sorted.resize(count);
    return sorted;
}

}  // namespace

seconds sessionLength(const SessionRecord& record) {
    const auto elapsed = record.endedAt.time - record.startedAt.time;
    const seconds cap = std::chrono::minutes{AnalyticsService::kMaxMinutes};
    if (elapsed <= TimePoint::duration::zero()) return seconds{0};
    return std::min(std::chrono::floor<seconds>(elapsed), cap);
}

HistorySummary summarizeHistory(const std::vector<SessionRecord>& sessions, TimePoint now,
                                const LocalCalendar& calendar, std::chrono::weekday weekStartsOn) {
    HistorySummary summary;
    const local_days today = localDayOf(now, calendar);
    const auto untilNow = [&](Span span) {
        span.end = std::min(span.end, now);
        return span;
    };

    // Both ends count: 13 days back through today makes 14 entries, with 0 for a day without
    // sessions.
    for (auto day = today - days{HistorySummary::kChartDays - 1}; day <= today; day += days{1}) {
        summary.days.push_back(DayTotal{std::chrono::year_month_day{day},
                                        awakeWithin(sessions, untilNow(spanOfDay(day, calendar)))});
    }

    // weekday's difference counts the days back to the week's first, 0 to 6.
    const local_days firstDay = today - (std::chrono::weekday{today} - weekStartsOn);
    summary.weekStart = std::chrono::year_month_day{firstDay};
    summary.thisWeek = awakeWithin(sessions, Span{calendar.toInstant(firstDay), now});

    for (const auto& record : sessions) {
        // Strictly longer, so the first of equally long records in the list is kept.
        if (!summary.longest || sessionLength(record) > sessionLength(*summary.longest)) {
            summary.longest = record;
        }
    }
    summary.recent = newestFirst(sessions, HistorySummary::kRecentSessions);
    return summary;
}

}  // namespace lumivo
