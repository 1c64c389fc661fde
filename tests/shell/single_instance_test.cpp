/*
 * Runs two real processes over one temporary profile: the first has its window closed but stays
 * running, the second must end with code 0 and bring that window back, and the first then quits
 * through its tray menu.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/lumivo_process.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 20s;

TEST(SingleInstanceTest, SecondStartShowsTheRunningWindowAndEnds) {
    TempFolder profile;
    const auto data = profile.path() / "AppData" / "Roaming" / "Lumivo";
    std::filesystem::create_directories(data);
    // The temporary stream closes with this statement, so the whole file is on disk before the
    // first process reads it.
    std::ofstream(data / "settings.json") << R"({"onboarding_seen": true})";

    LumivoProcess first(profile.path());
    HWND window = first.waitForWindow(L"LumivoMainWindow", kStartLimit);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(window); }, 30s));

    LumivoProcess second(profile.path());
    EXPECT_EQ(second.waitForExit(kStartLimit), 0u);
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 30s))
        << "the running window comes back";
    EXPECT_EQ(first.waitForExit(0ms), static_cast<DWORD>(STILL_ACTIVE));

    ASSERT_TRUE(quitThroughTrayMenu(window, first.id()));
    EXPECT_EQ(first.waitForExit(10s), 0u);
}

}  // namespace
}  // namespace lumivo::testing
