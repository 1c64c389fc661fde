/*
 * Feeds ActivityMeter hand-made counter readings and checks the network and processor rates it
 * derives from them. A rate needs two readings with time between them, so add() returns nothing
 * for the first one, after reset(), or when the uptime has not moved forward.
 */
#include "core/rules/activity_meter.h"

#include <gtest/gtest.h>

namespace lumivo {
namespace {

using namespace std::chrono_literals;

ActivityCounters reading(std::chrono::milliseconds uptime, std::vector<InterfaceOctets> interfaces,
                         std::optional<CpuTimes> cpu = std::nullopt) {
    return {uptime, std::move(interfaces), cpu};
}

TEST(ActivityMeter, RatesComeFromTwoReadings) {
    // In the first case the adapters grow by 4096 and 2048 bytes in 2 seconds: 6144 / 1024 / 2 = 3
    // KB/s. The first processor count grows by 50 and the second by 200, so 1 - 50 / 200 gives 75
    // percent. Counters that went back, or adapters seen in one reading only, count as 0 and do
    // not spoil the rest.
    const struct {
        const char* what;
        ActivityCounters before;
        ActivityCounters after;
        std::optional<double> kilobytesPerSecond;  // none: no rates
        double cpuPercent;
    } cases[] = {
        {"two adapters add up", reading(10s, {{1, 1000}, {2, 0}}, CpuTimes{100, 200}),
         reading(12s, {{1, 1000 + 4096}, {2, 2048}}, CpuTimes{150, 400}), 3.0, 75.0},
        {"a counter that went back adds nothing", reading(10s, {{1, 50'000}, {2, 0}}),
         reading(11s, {{1, 10}, {2, 1024}}), 1.0, 0.0},
        {"an adapter that came or went adds nothing", reading(10s, {{1, 0}}),
         reading(11s, {{2, 1'000'000}}), 0.0, 0.0},
        {"an idle processor", reading(0s, {}, CpuTimes{0, 0}), reading(5s, {}, CpuTimes{500, 500}),
         0.0, 0.0},
        {"processor counters that went back", reading(0s, {}, CpuTimes{500, 500}),
         reading(5s, {}, CpuTimes{10, 20}), 0.0, 0.0},
        {"no time passed", reading(10s, {{1, 0}}), reading(10s, {{1, 1024}}), std::nullopt, 0},
        {"the uptime went back", reading(10s, {{1, 0}}), reading(9s, {{1, 1024}}), std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ActivityMeter meter;
        EXPECT_FALSE(meter.add(c.before)) << "one reading has no rate";
        const auto rates = meter.add(c.after);
        ASSERT_EQ(rates.has_value(), c.kilobytesPerSecond.has_value());
        if (!rates) continue;
        EXPECT_DOUBLE_EQ(rates->networkKilobytesPerSecond, *c.kilobytesPerSecond);
        EXPECT_DOUBLE_EQ(rates->cpuPercent, c.cpuPercent);
    }
}

TEST(ActivityMeter, EachRateCoversTheIntervalSinceThePreviousReading) {
    ActivityMeter meter;
    meter.add(reading(0s, {{7, 0}}));
    EXPECT_DOUBLE_EQ(meter.add(reading(1s, {{7, 10 * 1024}}))->networkKilobytesPerSecond, 10);
    // Only 1 KB was added in the last second. Measured from the first reading it would be 11 KB in
    // 2 seconds, or 5.5.
    EXPECT_DOUBLE_EQ(meter.add(reading(2s, {{7, 11 * 1024}}))->networkKilobytesPerSecond, 1);
    meter.reset();
    EXPECT_FALSE(meter.add(reading(3s, {{7, 90 * 1024}})));
}

}  // namespace
}  // namespace lumivo
