// Each command against the real running copy: what it prints, the exit code, and what it did
// to the program (its window, its session, its history), as a script would use them.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "cli_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

nlohmann::json historyRecordsOf(const std::string& bytes) {
    if (bytes.empty()) return nlohmann::json::array();
    const auto history = nlohmann::json::parse(bytes);
    return history.is_array() ? history : history.at("sessions");
}

std::size_t historyRecords(const std::string& bytes) { return historyRecordsOf(bytes).size(); }

// "HH:MM" two hours from now on the local clock, and the whole minutes it is away.
std::string twoHoursFromNow() {
    const std::time_t later = std::time(nullptr) + 2 * 3600;
    std::tm local{};
    localtime_s(&local, &later);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

HWND mainWindow() {
    const auto windows = windowsOfClass(kMainWindowClass);
    return windows.size() == 1 ? windows.front() : nullptr;
}

TEST_F(CliTest, EachCommandActsOnTheRunningCopyAndEndsWithItsCode) {
    const CommandResult started = startRunningCopy({"--tray"});
    EXPECT_EQ(started.out, "");
    EXPECT_EQ(started.exitCode, static_cast<DWORD>(STILL_ACTIVE));
    const HWND window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window)) << "--tray starts hidden";

    const std::string until = twoHoursFromNow();
    const struct {
        std::vector<std::string> arguments;
        DWORD exitCode;
        const char* output;  // the whole of standard output, as a regular expression
        std::function<bool()> effect;
        std::size_t records;  // sessions in the history afterwards
    } steps[] = {
        {{"--status"}, 1, "OFF\n", [] { return true; }, 0},
        {{"--on"}, 0, "ON - Awake 00:00:0\\d\n", [] { return true; }, 0},
        {{"--status"}, 0, "ON - Awake \\d\\d:\\d\\d:\\d\\d\n", [] { return true; }, 0},
        // A new session ends the running one, which is recorded.
        {{"--ON", "30"}, 0, "ON - Awake 00:00:0\\d - auto-off 30m\n", [] { return true; }, 1},
        {{"--off"}, 0, "OFF\n", [] { return true; }, 2},
        {{"--status"}, 1, "OFF\n", [] { return true; }, 2},
        {{"--off"}, 0, "OFF\n", [] { return true; }, 2},
        {{"--toggle"}, 0, "ON - Awake 00:00:0\\d\n", [] { return true; }, 2},
        {{"--toggle"}, 0, "OFF\n", [] { return true; }, 3},
        {{"--until", until},
         0,
         "ON - Awake 00:00:0\\d - auto-off 1(19|20)m\n",
         [] { return true; },
         3},
        {{"--tray"}, 0, "", [window] { return !IsWindowVisible(window); }, 3},
        {{"--show"}, 0, "", [window] { return IsWindowVisible(window) != FALSE; }, 3},
        {{"--help"}, 0, "Usage: Lumivo.exe \\[command\\]\n(.*\n)+", [] { return true; }, 3},
        {{"/?"}, 0, "Usage: Lumivo.exe \\[command\\]\n(.*\n)+", [] { return true; }, 3},
        {{"--status"}, 0, "ON - Awake 00:00:\\d\\d - auto-off 1(19|20)m\n", [] { return true; }, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.arguments.front());
        const CommandResult result = run(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << result.out << result.err;
        EXPECT_TRUE(std::regex_match(result.out, std::regex(step.output))) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(waitUntil(step.effect, kCommandLimit));
        EXPECT_EQ(historyRecords(historyBytes()), step.records);
        EXPECT_EQ(windowsOfClass(kMainWindowClass).size(), 1u) << "one window, whatever ran";
    }

    // Quitting records the session that runs, and the copy is gone when --quit returns.
    const CommandResult quit = run({"--quit"});
    EXPECT_EQ(quit.exitCode, 0u);
    EXPECT_EQ(quit.out, "");
    EXPECT_EQ(running->waitForExit(0ms), 0u) << "--quit waits for the copy to end";
    const auto records = historyRecordsOf(historyBytes());
    EXPECT_EQ(records.size(), 4u);
    for (const auto& record : records) {
        EXPECT_EQ(record.value("source", ""), "command_line") << record.dump();
    }
    running.reset();

    const CommandResult status = run({"--status"});
    EXPECT_EQ(status.exitCode, 3u);
    EXPECT_EQ(status.out, "Lumivo is not running.\n");
    EXPECT_TRUE(windowsOfClass(kMainWindowClass).empty()) << "--status never starts a copy";
}

TEST_F(CliTest, WithoutARunningCopyACommandStartsOneAndAppliesIt) {
    const CommandResult started = startRunningCopy({"--on", "45"});
    EXPECT_EQ(started.out, "ON - Awake 00:00:00 - auto-off 45m\n");
    EXPECT_EQ(started.exitCode, static_cast<DWORD>(STILL_ACTIVE)) << "it is the running copy";
    const HWND window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window)) << "only --tray starts hidden";

    const CommandResult status = run({"--status"});
    EXPECT_EQ(status.exitCode, 0u);
    EXPECT_TRUE(std::regex_match(status.out, std::regex("ON - Awake .* - auto-off 45m\n")));
}

TEST_F(CliTest, QuitWithoutARunningCopyStartsNothing) {
    const CommandResult quit = run({"--quit"});
    EXPECT_EQ(quit.exitCode, 0u);
    EXPECT_EQ(quit.out, "Lumivo is not running.\n");
    EXPECT_TRUE(windowsOfClass(kMainWindowClass).empty());
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "analytics.json"));
}

// A second start hands its command on and ends: the running copy keeps the one window and the
// one tray icon, whatever the second start was asked.
TEST_F(CliTest, SecondStartsHandTheCommandOnAndOpenNoWindow) {
    startRunningCopy({"--tray"});
    const HWND window = mainWindow();
    ASSERT_NE(window, nullptr);
    // The running copy sets its icon up right after start-up.
    ASSERT_TRUE(waitUntil([] { return trayIconCount() >= 1; }, kCommandLimit)) << "no tray icon";
    const std::size_t trayIconsBefore = trayIconCount();

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--on", "5"}, {"--tray"}, {"--toggle"}, {}, {"--show"}}) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
        LumivoCommand second(profile.path(), arguments);
        const CommandResult result = second.finish();
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(windowsOfClass(kMainWindowClass), std::vector<HWND>{window});
        EXPECT_EQ(trayIconCount(), trayIconsBefore);
    }
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(window) != FALSE; }, kCommandLimit))
        << "a plain second start shows the running window, as ever";
}

}  // namespace
}  // namespace lumivo::testing
