/*
 * Checks the reading and writing of date-time text in both directions, and the search for the next
 * time a local clock shows a given hour and minute. Text with a zone is compared with instants
 * built from calendar values, so a mistake shared by parser and formatter cannot hide. Text
 * without a zone depends on the machine, so those tests either check properties that hold in
 * whatever zone it has, or set TZ themselves through FixedZone, which puts the old value back
 * afterwards.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace lumivo {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// 2025-03-01T09:30:05Z, written out without the code under test.
const sys_seconds kMorning = sys_days{2025y / March / 1} + 9h + 30min + 5s;

// The text read and the text written back are separate because many spellings lead to one: comma
// fractions, offsets and the basic form come back with a point, a Z and hyphens.
struct ZonedCase {
    const char* text;
    sys_time<microseconds> instant;
    const char* writtenBack;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ZonedCase. Without it, a failure would show the struct as raw bytes.
void PrintTo(const ZonedCase& c, std::ostream* out) { *out << c.text; }

class ZonedText : public ::testing::TestWithParam<ZonedCase> {};

TEST_P(ZonedText, IsReadAsUtcAndWrittenBackWithZ) {
    const auto& c = GetParam();
    const auto parsed = parseDateTime(c.text);
    ASSERT_TRUE(parsed) << c.text;
    // An offset is applied and then forgotten: text with +01:00 also counts as UTC and is written
    // with Z.
    EXPECT_TRUE(parsed->utc);
    EXPECT_EQ(parsed->time, c.instant) << c.text;
    EXPECT_EQ(formatDateTime(*parsed), c.writtenBack);
}

// Offsets are subtracted: 10:30:05+01:00 is 09:30:05Z, 07:00:05.25-02:30 is 09:30:05.250Z, and
// 00:15 at +01:00 falls on the day before. Digits after the sixth are cut, not rounded. The 1969
// case lies one microsecond before the epoch, where splitting off whole seconds by rounding toward
// zero would give the wrong second and day.
INSTANTIATE_TEST_SUITE_P(
    DateTime, ZonedText,
    ::testing::Values(
        ZonedCase{"2025-03-01T09:30:05.123Z", kMorning + 123ms, "2025-03-01T09:30:05.123Z"},
        ZonedCase{"2025-03-01T09:30:05.123456Z", kMorning + 123456us,
                  "2025-03-01T09:30:05.123456Z"},
        ZonedCase{"2025-03-01T09:30:05.000001z", kMorning + 1us, "2025-03-01T09:30:05.000001Z"},
        ZonedCase{"2025-03-01T09:30:05.1234567891Z", kMorning + 123456us,
                  "2025-03-01T09:30:05.123456Z"},
        ZonedCase{"2025-03-01T09:30:05.1Z", kMorning + 100ms, "2025-03-01T09:30:05.100Z"},
        ZonedCase{"2025-03-01T09:30:05,5Z", kMorning + 500ms, "2025-03-01T09:30:05.500Z"},
        ZonedCase{"2025-03-01T09:30:05Z", kMorning, "2025-03-01T09:30:05.000Z"},
        ZonedCase{"2025-03-01 09:30Z", kMorning - 5s, "2025-03-01T09:30:00.000Z"},
        ZonedCase{"2025-03-01T10:30:05+01:00", kMorning, "2025-03-01T09:30:05.000Z"},
        ZonedCase{"2025-03-01T10:30:05+0100", kMorning, "2025-03-01T09:30:05.000Z"},
        ZonedCase{"2025-03-01T10:30:05+01", kMorning, "2025-03-01T09:30:05.000Z"},
        ZonedCase{"2025-03-01T07:00:05.25-02:30", kMorning + 250ms, "2025-03-01T09:30:05.250Z"},
        ZonedCase{"2025-03-01T00:15:00+01:00", sys_days{2025y / February / 28} + 23h + 15min,
                  "2025-02-28T23:15:00.000Z"},
        ZonedCase{"2024-02-29T00:00:00Z", sys_days{2024y / February / 29},
                  "2024-02-29T00:00:00.000Z"},
        ZonedCase{"1970-01-01T00:00:00Z", sys_days{1970y / January / 1},
                  "1970-01-01T00:00:00.000Z"},
        ZonedCase{"1969-12-31T23:59:59.999999Z", sys_days{1970y / January / 1} - 1us,
                  "1969-12-31T23:59:59.999999Z"},
        // The basic form, without hyphens and colons, is written back in the extended one.
        ZonedCase{"20250301T093005Z", kMorning, "2025-03-01T09:30:05.000Z"},
        ZonedCase{"20250301T093005.250Z", kMorning + 250ms, "2025-03-01T09:30:05.250Z"},
        ZonedCase{"20250301T093005,123456z", kMorning + 123456us, "2025-03-01T09:30:05.123456Z"},
        ZonedCase{"20250301T103005+0100", kMorning, "2025-03-01T09:30:05.000Z"},
        ZonedCase{"20250301T103005+01", kMorning, "2025-03-01T09:30:05.000Z"},
        ZonedCase{"20250301T070005.25-0230", kMorning + 250ms, "2025-03-01T09:30:05.250Z"},
        ZonedCase{"20250301T0930Z", kMorning - 5s, "2025-03-01T09:30:00.000Z"},
        ZonedCase{"20250301 0930Z", kMorning - 5s, "2025-03-01T09:30:00.000Z"},
        ZonedCase{"20240229T000000Z", sys_days{2024y / February / 29},
                  "2024-02-29T00:00:00.000Z"}));

class MalformedText : public ::testing::TestWithParam<const char*> {};

// Bad text must come back as an empty result; an exception would fail the test too.
TEST_P(MalformedText, GivesNone) { EXPECT_FALSE(parseDateTime(GetParam())) << GetParam(); }

// Many entries are one step from valid text. A date alone takes no Z, a lower-case t is refused
// although a lower-case z is read, and hour 24, second 60 and an offset of 24 hours are out of
// range. Date and time must share one form, so 2025-03-01T0930 fails, but +0100 may follow an
// extended time, as the cases above show.
INSTANTIATE_TEST_SUITE_P(
    DateTime, MalformedText,
    ::testing::Values(
        "", "null", "2025", "2025-03", "2025-3-01", "2025-03-1", "2025/03/01", " 2025-03-01",
        "2025-03-01 ", "2025-03-01T", "2025-03-01Z", "2025-03-01t09:30", "2025-03-01X09:30",
        "2025-03-01T09", "2025-03-01T9:30", "2025-03-01T0930", "2025-03-01T09:30:5",
        "2025-03-01T09:30:05.", "2025-03-01T09:30:05.x", "2025-03-01T09:30:05Zx",
        "2025-03-01T09:30:05 Z", "2025-03-01T09:30:05+", "2025-03-01T09:30:05+1",
        "2025-03-01T09:30:05+01:", "2025-03-01T09:30:05+01:0", "2025-03-01T09:30:05+010",
        "2025-03-01T09:30:05+24:00", "2025-03-01T09:30:05+01:60", "2025-02-29T00:00:00Z",
        "2025-02-30", "2025-04-31", "2025-13-01", "2025-00-10", "2025-01-00", "2025-03-01T24:00",
        "2025-03-01T09:60", "2025-03-01T09:30:60", "-2025-03-01", "+2025-03-01",
        "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x95-03-01",
        // the basic form, and the two forms mixed
        "202503", "2025031", "202503011", "2025-0301", "202503-01", "20250301T", "20250301Z",
        "20250301T09", "20250301T093", "20250301T09305", "20250301T0930:05", "20250301T09:30",
        "20250301T09:30:05", "2025-03-01T093005", "20250301T093005.", "20250301T093005+1",
        "20250301T093005+010", "20250230", "20250301T2400", "20250301T093060", "20250301093005",
        "20250301T093005 Z"));

// The fraction has three digits unless the microseconds below the millisecond are not zero, and
// then six: 120 ms gives .120, while 120001 us gives .120001.
TEST(DateTime, MicrosecondsAreWrittenOnlyWhenNotZero) {
    EXPECT_EQ(formatDateTime({kMorning + 120ms, true}), "2025-03-01T09:30:05.120Z");
    EXPECT_EQ(formatDateTime({kMorning + 120001us, true}), "2025-03-01T09:30:05.120001Z");
    EXPECT_EQ(formatDateTime({kMorning + 999999us, true}), "2025-03-01T09:30:05.999999Z");
    // Digits below the microsecond are not part of the format.
    EXPECT_EQ(formatDateTime({kMorning + 120000999ns, true}), "2025-03-01T09:30:05.120Z");
}

// Local times are spelled without a zone and read back as the same local time, wherever the
// machine is.
TEST(DateTime, LocalTextRoundTrips) {
    // A date alone means local midnight. The seventh 9 in the New Year's Eve case is cut; rounding
    // it up would carry the result into the next year.
    const struct {
        const char* text;
        const char* writtenBack;
    } cases[] = {
        {"2025-03-01T09:30:05.123", "2025-03-01T09:30:05.123"},
        {"2025-07-15T18:01:02.000042", "2025-07-15T18:01:02.000042"},
        {"2025-03-01", "2025-03-01T00:00:00.000"},
        {"2025-03-01 09:30", "2025-03-01T09:30:00.000"},
        {"2025-12-31T23:59:59.9999999", "2025-12-31T23:59:59.999999"},
        {"20250301", "2025-03-01T00:00:00.000"},
        {"20250301T0930", "2025-03-01T09:30:00.000"},
        {"20250301T093005", "2025-03-01T09:30:05.000"},
        {"20250301T093005.250", "2025-03-01T09:30:05.250"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseDateTime(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_FALSE(parsed->utc) << c.text;
        EXPECT_EQ(formatDateTime(*parsed), c.writtenBack);
    }
}

// A local and a UTC reading of the same wall-clock text differ by the zone's offset: a whole
// number of minutes, never more than a day.
TEST(DateTime, LocalTimeIsOffsetFromUtcByTheZone) {
    const auto local = parseDateTime("2025-03-01T09:30:05.123");
    const auto utc = parseDateTime("2025-03-01T09:30:05.123Z");
    ASSERT_TRUE(local && utc);
    // East of Greenwich this is positive: at UTC+1 the local reading is the instant one hour
    // earlier. The .123 must cancel out, or the remainder below would not be zero.
    const auto offset = utc->time - local->time;
    EXPECT_EQ(offset % minutes{1}, nanoseconds::zero());
    EXPECT_LE(abs(offset), hours{24});
}

// An instant beyond what the clock holds fails cleanly; within it, it round-trips.
TEST(DateTime, FarYearsNeverOverflow) {
    for (const char* text :
         {"9999-12-31T23:59:59.999999Z", "2262-04-12T00:00:00.000Z", "0001-01-01T00:00:00.000Z",
          "9999-12-31T23:59:59.999999", "1600-01-01T00:00:00.000"}) {
        // Both outcomes pass, because the range depends on the clock's tick: 64-bit nanoseconds
        // end on 11 April 2262, a day before one of these texts, while coarser ticks reach
        // further. A wrapped value would be written as a different date and fail.
        if (const auto parsed = parseDateTime(text)) {
            EXPECT_EQ(formatDateTime(*parsed), text);
        }
    }
}

// Whatever the machine's zone: the next HH:MM is ahead, within a day (and a daylight saving
// hour), and reads HH:MM:00 on the local clock.
TEST(NextLocalTimeOfDay, IsTheNextInstantTheLocalClockShowsIt) {
    const TimePoint now = system_clock::now();
    for (const auto& [hour, minute] : {std::pair{0, 0}, {7, 5}, {12, 30}, {23, 59}}) {
        const auto next = nextLocalTimeOfDay(now, hour, minute);
        ASSERT_TRUE(next);
        EXPECT_GT(*next, now);
        EXPECT_LE(*next, now + 25h);
        const std::string written = formatDateTime({*next, false});
        char expected[16];
        std::snprintf(expected, sizeof expected, "T%02d:%02d:00.000", hour, minute);
        // The first ten characters are the date, which depends on when the test runs, so the
        // comparison starts at the T.
        EXPECT_EQ(written.substr(10), expected) << written;
    }
}

#ifndef _WIN32
// With a known zone, the local reading and writing are checked against hand-made instants.
class FixedZone : public ::testing::Test {
protected:
    // The rule string means five hours behind UTC, and four from the second Sunday in March to the
    // first Sunday in November. The old value is copied because setenv may invalidate the pointer
    // getenv gave. tzset makes the C library take up the change.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) _old = tz;
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
    }
    // Runs even after a failed ASSERT, so the zone does not leak into later tests. An unset TZ is
    // unset again, not set to some text.
    void TearDown() override {
        if (_old) {
            setenv("TZ", _old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> _old;
};

// In March 09:30:05 is 14:30:05Z, in July 13:30:05Z, so one fixed offset cannot satisfy both
// cases.
TEST_F(FixedZone, LocalTimesUseTheZoneAndDaylightSavingTime) {
    const struct {
        const char* local;
        sys_time<microseconds> instant;
    } cases[] = {
        {"2025-03-01T09:30:05.123", kMorning + 5h + 123ms},  // standard time, UTC-5
        {"2025-07-01T09:30:05.000042", sys_days{2025y / July / 1} + 13h + 30min + 5s + 42us},
    };
    for (const auto& c : cases) {
        const auto parsed = parseDateTime(c.local);
        ASSERT_TRUE(parsed) << c.local;
        EXPECT_EQ(parsed->time, c.instant) << c.local;
        EXPECT_EQ(formatDateTime({c.instant, false}), c.local);
    }
}

TEST_F(FixedZone, NextLocalTimeOfDayIsTodayOrTomorrowAcrossClockChanges) {
    // Dereferences without a check, so the texts passed in must be valid.
    const auto local = [](const char* text) { return parseDateTime(text)->time; };
    // The search moves by calendar day, across month and year ends too. For the skipped 02:30 the
    // offset from before the jump counts: 02:30 at UTC-5 is 07:30Z, which the clock then shows as
    // 03:30.
    const struct {
        const char* now;
        int hour, minute;
        const char* next;
    } cases[] = {
        {"2025-03-01T09:30:05", 17, 30, "2025-03-01T17:30:00.000"},
        {"2025-03-01T17:29:59", 17, 30, "2025-03-01T17:30:00.000"},
        {"2025-03-01T17:30:00", 17, 30, "2025-03-02T17:30:00.000"},  // now is not "next"
        {"2025-03-01T17:30:01", 17, 30, "2025-03-02T17:30:00.000"},
        {"2025-12-31T23:00:00", 0, 15, "2026-01-01T00:15:00.000"},
        {"2025-02-28T22:00:00", 6, 0, "2025-03-01T06:00:00.000"},
        // 02:30 does not exist on 9 March 2025 (the clock jumps from 02:00 to 03:00).
        {"2025-03-09T01:00:00", 2, 30, "2025-03-09T03:30:00.000"},
        {"2025-03-08T12:00:00", 11, 0, "2025-03-09T11:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        const auto next = nextLocalTimeOfDay(local(c.now), c.hour, c.minute);
        ASSERT_TRUE(next);
        EXPECT_EQ(formatDateTime({*next, false}), c.next);
    }
    // Across the spring change, from 12:00 to 11:00 the next day is 22 hours, not 23.
    EXPECT_EQ(*nextLocalTimeOfDay(local("2025-03-08T12:00:00"), 11, 0) -
                  local("2025-03-08T12:00:00"),
              22h);
}
#endif

}  // namespace
}  // namespace lumivo
