// The readings the rules take from Windows: real calls, read as the rules read them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "win32/network_counters.h"
#include "win32/process_names.h"
#include "win32/system_rule_sensors.h"

namespace lumivo::win32 {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ownExecutableName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return lower(std::filesystem::path(path).filename().string());
}

// From a buffer far too small for one record up to the usual one: the list is read whole
// however often the buffer has to grow.
TEST(RuleSensors, TheProcessListHoldsThisProgramByItsFileName) {
    const std::size_t firstBuffers[] = {0, 1, 200, 64 * 1024};
    std::size_t previousCount = 0;
    for (const std::size_t bytes : firstBuffers) {
        SCOPED_TRACE(bytes);
        const auto names = runningProcessNames(bytes);
        ASSERT_FALSE(names.empty());
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return lower(name) == ownExecutableName();
        }));
        EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                                 [](const std::string& name) { return name.empty(); }));
        if (previousCount > 0) {
            // Other programs may start or end meanwhile, not dozens of them.
            EXPECT_NEAR(static_cast<double>(names.size()), static_cast<double>(previousCount), 5);
        }
        previousCount = names.size();
    }
}

TEST(RuleSensors, ListingProcessesKeepsNoHandle) {
    DWORD before = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &before));
    for (int i = 0; i < 20; ++i) runningProcessNames();
    DWORD after = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &after));
    EXPECT_EQ(after, before);
}

TEST(RuleSensors, CountersMoveForwardBetweenReadings) {
    SystemRuleSensors sensors;
    const ActivityCounters first = sensors.activityCounters();
    Sleep(50);  // the readings must be apart for the uptime to differ, not to pass a check
    const ActivityCounters second = sensors.activityCounters();
    EXPECT_GT(second.uptime, first.uptime);
    ASSERT_TRUE(first.cpu && second.cpu);
    EXPECT_GE(second.cpu->total, first.cpu->total);
    EXPECT_GE(second.cpu->idle, first.cpu->idle);
    EXPECT_LE(second.cpu->idle, second.cpu->total);
    for (const InterfaceOctets& now : second.interfaces) {
        for (const InterfaceOctets& then : first.interfaces) {
            if (then.id == now.id) {
                EXPECT_GE(now.octets, then.octets);
            }
        }
    }
}

TEST(RuleSensors, ADesktopWithoutBatteryIsOnAcPower) {
    SYSTEM_POWER_STATUS status{};
    ASSERT_TRUE(GetSystemPowerStatus(&status));
    SystemRuleSensors sensors;
    EXPECT_EQ(sensors.onAcPower(), status.ACLineStatus != 0);
}

}  // namespace
}  // namespace lumivo::win32
