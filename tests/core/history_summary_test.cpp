/*
 * Checks how stored sessions become a two-week chart, a week's total, the longest session and a
 * list of recent ones, and how these are put into words. Each summary test builds records from
 * local times through a calendar of its own, passes them to summarizeHistory with a chosen "now",
 * and compares the result. This keeps the outcome independent of the machine's clock and zone,
 * except in the last test, which sets the process's TZ and puts it back. The locale formats are
 * shared state as well, so the test that installs them also clears them.
 */
#include "core/history_summary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/history_texts.h"
#include "core/i18n/locale_formats.h"

namespace lumivo {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// A zone `before` ahead of UTC until the instant `change`, `after` ahead from then on: a
// daylight-saving change on a day the test chooses, whatever the machine's zone.
class ShiftingCalendar final : public LocalCalendar {
public:
    ShiftingCalendar(seconds before, seconds after, TimePoint change)
        : _before(before), _after(after), _change(change) {}
    // With the same offset on both sides the moment of change has no effect, so this is a zone
    // without daylight saving.
    explicit ShiftingCalendar(seconds offset = 1h) : ShiftingCalendar(offset, offset, {}) {}

    // The instant of the change itself already has the new offset. In the spring case below,
    // 00:59:59 UTC reads 01:59:59 and 01:00 UTC reads 03:00.
    local_seconds toLocal(TimePoint t) const override {
        return local_seconds{floor<seconds>(t).time_since_epoch() +
                             (t < _change ? _before : _after)};
    }
    TimePoint toInstant(local_seconds local) const override {
        // An offset is right only if converting back gives the same local time. The earlier offset
        // is tried first, so a local time that occurs twice gives its first instant: in the autumn
        // case 02:30 becomes 00:30 UTC, not 01:30.
        for (const seconds offset : {_before, _after}) {
            const TimePoint t = TimePoint{} + (local.time_since_epoch() - offset);
            if (toLocal(t) == local) return t;
        }
        // In the spring case 02:30 fails with both offsets: they give 01:30 and 00:30 UTC, which
        // read back as 03:30 and 01:30.
        return _change;  // skipped by the change
    }

private:
    seconds _before, _after;
    TimePoint _change;
};

local_seconds localTime(year_month_day date, minutes timeOfDay) {
    return local_days{date} + timeOfDay;
}

// The stored minutes are passed separately from the times, so that a test can make the two
// disagree.
SessionRecord session(const LocalCalendar& calendar, local_seconds start, local_seconds end,
                      std::int64_t storedMinutes = 0) {
    return SessionRecord{DateTime{calendar.toInstant(start)}, DateTime{calendar.toInstant(end)},
                         storedMinutes, std::nullopt};
}

// The chart's days that are not empty.
std::map<std::string, seconds> nonEmptyDays(const HistorySummary& summary) {
    std::map<std::string, seconds> found;
    for (const auto& day : summary.days) {
        // Leaving out empty days lets a case name just the days it expects; the size of the whole
        // chart is checked separately.
        if (day.awake != 0s) found[dayText(day.date)] = day.awake;
    }
    return found;
}

// Wednesday 12 March 2025, 15:00; the ISO week began on Monday the 10th.
constexpr year_month_day kToday = 2025y / March / 12;

struct SessionSpec {
    year_month_day startDay;
    minutes startTime;
    year_month_day endDay;
    minutes endTime;
    // Zero unless a case sets it. The expected sums come from the start and end times alone.
    std::int64_t storedMinutes = 0;
};

struct SummaryCase {
    const char* name;
    std::vector<SessionSpec> sessions;
    std::map<std::string, seconds> expectedDays;
    seconds expectedWeek;
};

TEST(HistorySummary, SplitsSessionsOverTheLocalDaysOfTheLastTwoWeeks) {
    const ShiftingCalendar calendar;
    const TimePoint now = calendar.toInstant(localTime(kToday, 15h));
    // Now is Wednesday 15:00, so the chart runs from 27 February to 12 March, 14 days with today
    // included. A session is cut at each local midnight, at the chart's first day and at now:
    // 14:00 to 18:00 today counts as 1 h. The week's total is cut at Monday too, so Sunday 23:00
    // to Monday 01:00 fills two chart days but adds only 1 h to the week.
    const SummaryCase cases[] = {
        {"empty history", {}, {}, 0s},
        {"crossing midnight",
         {{2025y / March / 10, 23h, 2025y / March / 11, 1h + 30min, 150}},
         {{"Mon 10 Mar", 1h}, {"Tue 11 Mar", 1h + 30min}},
         2h + 30min},
        {"before the week, into it",
         {{2025y / March / 9, 23h, 2025y / March / 10, 1h, 120}},
         {{"Sun 9 Mar", 1h}, {"Mon 10 Mar", 1h}},
         1h},
        {"older than the chart",
         {{2025y / February / 20, 10h, 2025y / February / 20, 12h}},
         {},
         0s},
        {"into the chart's first day",
         {{2025y / February / 26, 23h, 2025y / February / 27, 2h}},
         {{"Thu 27 Feb", 2h}},
         0s},
        {"ending after now", {{kToday, 14h, kToday, 18h}}, {{"Wed 12 Mar", 1h}}, 1h},
        {"stored minutes contradict the times",
         {{kToday, 9h, kToday, 10h, -5}, {kToday, 11h, kToday, 11h + 20min, 99999}},
         {{"Wed 12 Mar", 1h + 20min}},
         1h + 20min},
        {"ending before it started", {{kToday, 10h, kToday, 9h, 60}}, {}, 0s},
        {"two on one day",
         {{2025y / March / 11, 8h, 2025y / March / 11, 9h},
          {2025y / March / 11, 20h, 2025y / March / 11, 20h + 45min}},
         {{"Tue 11 Mar", 1h + 45min}},
         1h + 45min},
    };
    for (const auto& c : cases) {
        std::vector<SessionRecord> records;
        for (const auto& s : c.sessions) {
            records.push_back(session(calendar, localTime(s.startDay, s.startTime),
                                      localTime(s.endDay, s.endTime), s.storedMinutes));
        }
        const HistorySummary summary = summarizeHistory(records, now, calendar);
        // An ASSERT, because front() and back() below must not be called on an empty chart.
        ASSERT_EQ(summary.days.size(), HistorySummary::kChartDays) << c.name;
        EXPECT_EQ(summary.days.front().date, year_month_day{2025y / February / 27}) << c.name;
        EXPECT_EQ(summary.days.back().date, kToday) << c.name;
        EXPECT_EQ(nonEmptyDays(summary), c.expectedDays) << c.name;
        EXPECT_EQ(summary.weekStart, year_month_day{2025y / March / 10}) << c.name;
        EXPECT_EQ(summary.thisWeek, c.expectedWeek) << c.name;
        // Even a session that adds nothing to the chart, such as one too old or one ending before
        // it started, still counts as a candidate for the longest and is still listed.
        EXPECT_EQ(summary.longest.has_value(), !records.empty()) << c.name;
        EXPECT_EQ(summary.recent.size(), records.size()) << c.name;
    }
}

// Weeks start where the user's locale starts them: Monday in Europe, Sunday in the United States,
// Saturday in much of the Arab world. Today is Wednesday 12 March; a session on Sunday the 9th
// belongs to this week only where the week starts on Sunday or Saturday.
TEST(HistorySummary, TheWeekStartsOnTheLocalesFirstDay) {
    const ShiftingCalendar calendar;
    const TimePoint now = calendar.toInstant(localTime(kToday, 15h));
    const std::vector<SessionRecord> sunday{session(
        calendar, localTime(2025y / March / 9, 10h), localTime(2025y / March / 9, 11h))};
    // The start is the latest such weekday that is not after today. Wednesday therefore gives
    // today itself, and Thursday goes back the full six days to the 6th.
    const struct {
        std::chrono::weekday first;
        year_month_day weekStart;
        seconds thisWeek;
    } cases[] = {
        {std::chrono::Monday, 2025y / March / 10, 0s},
        {std::chrono::Sunday, 2025y / March / 9, 1h},
        {std::chrono::Saturday, 2025y / March / 8, 1h},
        {std::chrono::Wednesday, kToday, 0s},
        {std::chrono::Thursday, 2025y / March / 6, 1h},
    };
    for (const auto& c : cases) {
        // The other tests leave out the last argument and get a week that starts on Monday.
        const HistorySummary summary = summarizeHistory(sunday, now, calendar, c.first);
        EXPECT_EQ(summary.weekStart, c.weekStart) << c.first.c_encoding();
        EXPECT_EQ(summary.thisWeek, c.thisWeek) << c.first.c_encoding();
    }
}

TEST(HistorySummary, DaylightSavingDaysLastTwentyThreeAndTwentyFiveHours) {
    // Central Europe: 02:00 becomes 03:00 on 30 March 2025 and 03:00 becomes 02:00 on 26 October.
    const struct {
        const char* name;
        ShiftingCalendar calendar;
        year_month_day changeDay;
        seconds dayLength;
    } cases[] = {
        {"spring forward", {1h, 2h, sys_days{2025y / March / 30} + 1h}, 2025y / March / 30, 23h},
        {"fall back", {2h, 1h, sys_days{2025y / October / 26} + 1h}, 2025y / October / 26, 25h},
    };
    for (const auto& c : cases) {
        const local_days changeDay{c.changeDay};
        // Noon on the day after the change makes that day the last of the chart, index 13. The
        // change day is then index 12 and the evening before it index 11.
        const TimePoint now = c.calendar.toInstant(changeDay + days{1} + 12h);
        // From the evening before to the morning after: the whole day in between is awake.
        const auto records =
            std::vector{session(c.calendar, changeDay - days{1} + 22h, changeDay + days{1} + 6h)};
        const HistorySummary summary = summarizeHistory(records, now, c.calendar);
        ASSERT_EQ(summary.days.size(), HistorySummary::kChartDays) << c.name;
        EXPECT_EQ(summary.days[11].awake, 2h) << c.name;
        EXPECT_EQ(summary.days[12].date, c.changeDay) << c.name;
        // A day is measured between the instants of its two midnights. In spring these are 23:00
        // UTC and 22:00 UTC a day later, which gives 23 h; a fixed 24 h would be wrong on both
        // change days.
        EXPECT_EQ(summary.days[12].awake, c.dayLength) << c.name;
        EXPECT_EQ(summary.days[13].awake, 6h) << c.name;
    }
}

TEST(HistorySummary, ListsTheTenNewestSessionsNewestFirstAndTheLongest) {
    const ShiftingCalendar calendar;
    const TimePoint now = calendar.toInstant(localTime(kToday, 15h));
    std::vector<SessionRecord> records;
    // Twelve sessions on the days before today, lasting 1 to 12 minutes; the 7-minute one is
    // stored out of order, last in the file, as a hand-edited file may have it.
    for (int i = 1; i <= 12; ++i) {
        if (i == 7) continue;
        // Session i starts at 08:00, 13 - i days before today: the 1-minute one on 28 February,
        // the 12-minute one yesterday. A longer session is thus always a newer one, and its
        // minutes serve as its name in the list.
        const local_seconds start = localTime(kToday, 0min) - days{13 - i} + 8h;
        records.push_back(session(calendar, start, start + minutes{i}, i));
    }
    const local_seconds seventh = localTime(kToday, 0min) - days{6} + 8h;
    records.push_back(session(calendar, seventh, seventh + 7min, 7));

    const HistorySummary summary = summarizeHistory(records, now, calendar);
    std::vector<std::int64_t> listed;
    for (const auto& record : summary.recent) listed.push_back(record.minutes);
    // The 7 stands between 8 and 6 although it was stored last, so the order comes from the start
    // times and not from the position in the file. The two oldest, 1 and 2, drop out.
    EXPECT_EQ(listed, (std::vector<std::int64_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    ASSERT_TRUE(summary.longest);
    EXPECT_EQ(summary.longest->minutes, 12);
}

TEST(HistorySummary, ALengthIsTheTimeBetweenStartAndEndWithinTheHistorysBounds) {
    const ShiftingCalendar calendar;
    const local_seconds start = localTime(kToday, 9h);
    // The stored value of 7 minutes plays no part. An end before the start gives zero, not a
    // negative length, and 100 days, which are 144000 minutes, are held at the limit of 100000.
    const struct {
        local_seconds end;
        seconds expected;
    } cases[] = {
        {start + 59s, 59s},
        {start - 1h, 0s},
        {start + days{100}, minutes{100000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sessionLength(session(calendar, start, c.end, 7)), c.expected);
    }
}

TEST(HistoryTexts, SayDurationsDaysAndSessionsInTheUsersWords) {
    const ShiftingCalendar calendar;
    EXPECT_EQ(durationText(0s), "0 min");
    // Seconds are dropped, not rounded up. From one hour on the minutes have two digits, and hours
    // are never turned into days.
    EXPECT_EQ(durationText(59min + 59s), "59 min");
    EXPECT_EQ(durationText(2h + 5min), "2 h 05 min");
    EXPECT_EQ(durationText(100h), "100 h 00 min");
    EXPECT_EQ(dayText(kToday), "Wed 12 Mar");
    EXPECT_EQ(weekdayInitials(2025y / March / 16), "Su");

    const auto sameDay =
        session(calendar, localTime(kToday, 9h + 30min), localTime(kToday, 12h + 42min));
    // The escaped bytes are the UTF-8 forms of an en dash and a middle dot. The 192 minutes come
    // from the times, as this record's stored minutes are 0.
    EXPECT_EQ(sessionRowText(sameDay, calendar),
              "Wed 12 Mar 09:30 \xE2\x80\x93 12:42 \xC2\xB7 192 min");
    // The same record with its source set gains one more part at the end of the row.
    auto started = sameDay;
    started.source = SessionSource::commandLine;
    EXPECT_EQ(sessionRowText(started, calendar),
              "Wed 12 Mar 09:30 \xE2\x80\x93 12:42 \xC2\xB7 192 min \xC2\xB7 command line");
    const auto overnight =
        session(calendar, localTime(kToday, 23h + 30min), localTime(2025y / March / 13, 42min));
    // The end gets its own day only when it falls on another date than the start.
    EXPECT_EQ(sessionRowText(overnight, calendar),
              "Wed 12 Mar 23:30 \xE2\x80\x93 Thu 13 Mar 00:42 \xC2\xB7 72 min");

    // With no sessions the longest has a text of its own, while the week still names its first day
    // and a total of zero.
    HistorySummary summary =
        summarizeHistory({}, calendar.toInstant(localTime(kToday, 15h)), calendar);
    EXPECT_EQ(longestSessionText(summary, calendar), "Longest session: none yet");
    EXPECT_EQ(weekTotalText(summary), "This week (from Mon 10 Mar): 0 min");
    // Now moves to the 13th so that the overnight session lies wholly in the past. The longest is
    // then the 192-minute one, written as 3 h 12 min, against 72 minutes.
    summary = summarizeHistory({sameDay, overnight},
                               calendar.toInstant(localTime(2025y / March / 13, 15h)), calendar);
    EXPECT_EQ(longestSessionText(summary, calendar), "Longest session: 3 h 12 min, Wed 12 Mar");
}

// The locale's own way with days and times, where the platform gives one; the catalog's words
// for what it cannot write.
TEST(HistoryTexts, DaysAndTimesInTheLocalesWords) {
    const ShiftingCalendar calendar;
    LocaleFormats usEnglish;
    usEnglish.day = [](year_month_day date) {
        // An empty string means that the formatter cannot write this day. The row below therefore
        // mixes both sources: the 12th in the locale's form, the 13th in the catalog's.
        return date == kToday ? std::string("Wed, Mar 12") : std::string();
    };
    usEnglish.time = [](std::chrono::hh_mm_ss<std::chrono::minutes> clock) {
        // On a 12-hour clock 0 is written as 12: 23:30 becomes 11:30 PM and 00:42 becomes 12:42
        // AM.
        const long long hour = clock.hours().count() % 12;
        return std::to_string(hour == 0 ? 12 : hour) + ":" +
               (clock.minutes().count() < 10 ? "0" : "") + std::to_string(clock.minutes().count()) +
               (clock.hours().count() < 12 ? " AM" : " PM");
    };
    useLocaleFormats(usEnglish);
    const auto overnight =
        session(calendar, localTime(kToday, 23h + 30min), localTime(2025y / March / 13, 42min));
    EXPECT_EQ(sessionRowText(overnight, calendar),
              "Wed, Mar 12 11:30 PM \xE2\x80\x93 Thu 13 Mar 12:42 AM \xC2\xB7 72 min");
    // The formats stay in force until they are replaced, so without this the texts in later tests
    // would change.
    useLocaleFormats({});
    EXPECT_EQ(dayText(kToday), "Wed 12 Mar");
}

#ifndef _WIN32
// The platform's own rules, with a zone the test sets: New York moved its clocks forward on
// 9 March 2025, so that day lasted 23 hours.
TEST(SystemCalendar, FollowsThePlatformsZoneRules) {
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::optional<std::string> old;
    if (const char* tz = std::getenv("TZ")) old = tz;
    // The rule is spelled out in POSIX form, second Sunday in March to first Sunday in November,
    // so no zone database is needed. The C library takes it over at tzset.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();

    const SystemCalendar calendar;
    const local_days changeDay{2025y / March / 9};
    // Midnight on the 9th is still standard time, 05:00 UTC. The next midnight is summer time,
    // 04:00 UTC, hence the 23 hours below.
    EXPECT_EQ(calendar.toInstant(changeDay), TimePoint{sys_days{2025y / March / 9} + 5h});
    EXPECT_EQ(calendar.toInstant(changeDay + days{1}) - calendar.toInstant(changeDay), 23h);
    EXPECT_EQ(calendar.toLocal(sys_days{2025y / July / 1} + 3h + 30min),
              local_days{2025y / June / 30} + 23h + 30min);

    // A TZ that was not set must be removed again, as an empty value is not the same as none. The
    // checks above are EXPECTs, so a failed one still lets the test get here.
    if (old) {
        setenv("TZ", old->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
#endif

}  // namespace
}  // namespace lumivo
