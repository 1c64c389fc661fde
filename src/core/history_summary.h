#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/local_calendar.h"
#include "core/services/session_record.h"

namespace lumivo {

// How long the user's PC was kept awake on one local calendar day.
struct DayTotal {
    std::chrono::year_month_day date;
    std::chrono::seconds awake{};

    bool operator==(const DayTotal&) const = default;
};

// What the history view shows of the recorded sessions.
struct HistorySummary {
    static constexpr std::size_t kChartDays = 14;
    static constexpr std::size_t kRecentSessions = 10;

    std::vector<DayTotal> days;  // kChartDays of them, oldest first; the last one is today
    // ISO weeks: the week runs from Monday 00:00 local time.
    std::chrono::year_month_day weekStart;
    std::chrono::seconds thisWeek{};
    std::optional<SessionRecord> longest;
    std::vector<SessionRecord> recent;  // newest first
};

// How long a record says its session lasted: from its start to its end, 0 when the end lies
// before the start (a clock set back), at most the history's cap of 100000 minutes. The times
// decide, not the stored "minutes", which a hand-edited file may contradict.
std::chrono::seconds sessionLength(const SessionRecord& record);

// The summary of sessions (in any order) as seen at `now` on the user's calendar. A session
// that crosses midnight counts on both days, each its own share; time after `now` counts
// nowhere. The week runs from `weekStartsOn`, the first day of the user's week.
HistorySummary summarizeHistory(const std::vector<SessionRecord>& sessions, TimePoint now,
                                const LocalCalendar& calendar,
                                std::chrono::weekday weekStartsOn = std::chrono::Monday);

}  // namespace lumivo
