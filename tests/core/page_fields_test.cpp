/*
 * Checks how text typed into the page's number fields becomes the numbers that are stored.
 * parseFieldNumber gives a whole number or nothing; the function for each field then clamps the
 * number, or falls back to a default or the current value when there is none.
 */
#include "core/page_fields.h"

#include <gtest/gtest.h>

namespace lumivo {
namespace {

TEST(PageFields, ParsesOnlyWholeDecimalNumbersThatFit) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"", std::nullopt},
        {"0", 0},
        {"007", 7},
        {"45", 45},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},  // one past 64 bits
        {"99999999999999999999999", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"-3", -3},  // never typed (fields take digits only), but a sign still parses
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseFieldNumber(c.text), c.value);
    }
}

TEST(PageFields, StoredValuesFollowTheFieldRules) {
    const struct {
        const char* text;
        // Nudge is held to 5..120 and defaults to 20; auto-off has no upper bound in these cases;
        // task is held to 1..1440 and defaults to 25; battery is held to 5..50 and still-on to
        // 0..24. A number too big for 64 bits counts as unparsable, not as very large.
        std::int64_t nudge, autoOff, task, battery, stillOn;
    } cases[] = {
        // current threshold 15 and still-on 4 stand in for an unparsable field
        {"", 20, 0, 25, 15, 4},
        {"0", 5, 0, 1, 5, 0},
        {"3", 5, 3, 3, 5, 3},
        {"2", 5, 2, 2, 5, 2},
        {"20", 20, 20, 20, 20, 20},
        {"30", 30, 30, 30, 30, 24},
        {"80", 80, 80, 80, 50, 24},
        {"500", 120, 500, 500, 50, 24},
        {"5000", 120, 5000, 1440, 50, 24},
        {"99999999999999999999", 20, 0, 25, 15, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nudgeSecondsFrom(c.text), c.nudge);
        EXPECT_EQ(autoOffMinutesFrom(c.text), c.autoOff);
        EXPECT_EQ(taskMinutesFrom(c.text), c.task);
        EXPECT_EQ(batteryThresholdFrom(c.text, 15), c.battery);
        EXPECT_EQ(stillOnHoursFrom(c.text, 4), c.stillOn);
    }
}

TEST(PageFields, AnOrganisationsRangeNarrowsTheNudgeField) {
    const NudgeIntervalRange allowed{30, 60};
    EXPECT_EQ(nudgeSecondsFrom("10", allowed), 30);
    EXPECT_EQ(nudgeSecondsFrom("45", allowed), 45);
    EXPECT_EQ(nudgeSecondsFrom("100", allowed), 60);
    EXPECT_EQ(nudgeSecondsFrom("", allowed), 30) << "the default too stays inside the range";
}

TEST(PageFields, UnparsableFieldKeepsAnOutOfRangeCurrentValueClamped) {
    // The fallback goes through the same clamp as typed text, so a stored 0 comes back as 5. The
    // "-7" below does parse and is raised to 0.
    EXPECT_EQ(batteryThresholdFrom("", 0), 5);
    EXPECT_EQ(stillOnHoursFrom("", 99), 24);
    EXPECT_EQ(autoOffMinutesFrom("-7"), 0);
}

}  // namespace
}  // namespace lumivo
