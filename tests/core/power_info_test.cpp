#include "core/power_info.h"

#include <gtest/gtest.h>

namespace lumivo {
namespace {

struct StatusCase {
    std::uint8_t acLine;
    std::uint8_t batteryFlag;
    std::uint8_t percent;
    std::optional<int> expectedPercent;
    bool expectedOnAc;
    const char* expectedLabel;
};

TEST(PowerInfo, LabelFollowsTheThreeStatusBytes) {
    // A percent byte of 255 gives no percentage, but 0 is a real reading and shows "Battery 0%".
    // An acLine of 255 counts as off mains, just as 0 does.
    const StatusCase cases[] = {
        {1, 128, 255, std::nullopt, true, "Desktop / no battery"},
        {0, 0, 255, std::nullopt, false, "Battery: n/a"},
        {255, 8, 255, std::nullopt, false, "Battery: n/a"},
        {1, 0, 100, 100, true, "AC 100% - plugged in"},
        {1, 8, 80, 80, true, "AC 80% - plugged in"},  // charging shows only off mains
        {0, 8, 57, 57, false, "Battery 57% - charging"},
        {255, 8, 80, 80, false, "Battery 80% - charging"},
        {0, 1, 57, 57, false, "Battery 57%"},
        {0, 0, 0, 0, false, "Battery 0%"},
        {0, 9, 5, 5, false, "Battery 5% - charging"},  // other flag bits do not hide charging
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedLabel);
        const PowerInfo info = powerInfoFromStatus(c.acLine, c.batteryFlag, c.percent);
        EXPECT_EQ(info.percent, c.expectedPercent);
        EXPECT_EQ(info.onAc, c.expectedOnAc);
        EXPECT_EQ(info.label, c.expectedLabel);
    }
}

TEST(PowerInfo, FailedStatusCallCountsAsMainsWithUnknownLabel) {
    const PowerInfo info = unknownPowerInfo();
    EXPECT_EQ(info.percent, std::nullopt);
    EXPECT_TRUE(info.onAc);
    EXPECT_EQ(info.label, "Power: unknown");
}

}  // namespace
}  // namespace lumivo
