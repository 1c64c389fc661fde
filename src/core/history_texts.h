#pragma once

#include <chrono>
#include <string>

#include "core/history_summary.h"
#include "core/local_calendar.h"
#include "core/services/session_record.h"

namespace lumivo {

// The words of the history view, in UTF-8.

// "0 min", "45 min", "2 h 05 min".
std::string durationText(std::chrono::seconds length);
// "Mon 3 Mar".
std::string dayText(std::chrono::year_month_day date);
// "Mo", "Tu" ... "Su": the chart's label under a day's bar.
std::string weekdayInitials(std::chrono::year_month_day date);

// "Mon 3 Mar: 2 h 05 min", one day of the chart as a screen reader says it.
std::string dayTotalText(const DayTotal& day);
// "This week (from Mon 3 Mar): 12 h 05 min".
std::string weekTotalText(const HistorySummary& summary);
// "Longest session: 5 h 12 min, Mon 3 Mar", or "Longest session: none yet".
std::string longestSessionText(const HistorySummary& summary, const LocalCalendar& calendar);
// "Mon 3 Mar 09:30 – 12:42 · 192 min", with the end's day when it differs from the start's,
// and how the session started when the record knows it (" · command line").
std::string sessionRowText(const SessionRecord& record, const LocalCalendar& calendar);

}  // namespace lumivo
