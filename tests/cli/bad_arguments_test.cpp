// A command line that cannot be obeyed says what is wrong, ends with 2 and changes nothing:
// not the settings, not the history, not the session, with or without a running copy.
#include <gtest/gtest.h>

#include <regex>

#include "cli_fixture.h"

namespace lumivo::testing {
namespace {

struct BadCase {
    std::vector<std::string> arguments;
    const char* problem;  // the first line of standard error
    bool withUsage;
};

// No process has an id this high under Wine, and on Windows ids are multiples of four.
const BadCase kBadCases[] = {
    {{"--frobnicate"}, "Unknown option '--frobnicate'.", true},
    {{"status"}, "Unknown command 'status'.", true},
    {{"--on", "0"}, "--on takes 1 to 100000 minutes, not '0'.", true},
    {{"--on", "100001"}, "--on takes 1 to 100000 minutes, not '100001'.", true},
    {{"--on", "ten"}, "--on takes a number of minutes, not 'ten'.", true},
    {{"--until", "25:00"},
     "--until takes a time of day as HH:MM (00:00 to 23:59), not '25:00'.",
     true},
    {{"--until"}, "--until needs a time (HH:MM).", true},
    {{"--while-pid"}, "--while-pid needs a process id.", true},
    {{"--while-pid", "abc"}, "--while-pid takes a process id, not 'abc'.", true},
    {{"--off", "now"}, "Unexpected argument 'now': give one command at a time.", true},
    {{"--while-pid", "4000000001"}, "Process 4000000001 is not running.", false},
};

void expectRefused(const BadCase& c, const CommandResult& result) {
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(firstLine(result.err), c.problem);
    EXPECT_EQ(result.err.find("Usage: Lumivo.exe [command]") != std::string::npos, c.withUsage)
        << result.err;
}

TEST_F(CliTest, BadArgumentsWithNoCopyRunningStartNothing) {
    const std::string settings = settingsBytes();
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.problem);
        expectRefused(c, run(c.arguments));
        EXPECT_TRUE(windowsOfClass(kMainWindowClass).empty());
    }
    EXPECT_EQ(settingsBytes(), settings);
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "analytics.json"));
}

TEST_F(CliTest, BadArgumentsLeaveTheRunningCopyAsItWas) {
    startRunningCopy({"--tray"});
    // A recorded session and one that runs, so there is something to disturb.
    ASSERT_EQ(run({"--on"}).exitCode, 0u);
    ASSERT_EQ(run({"--on", "30"}).exitCode, 0u);
    const std::string settings = settingsBytes();
    const std::string history = historyBytes();
    ASSERT_FALSE(history.empty());

    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.problem);
        expectRefused(c, run(c.arguments));
    }
    EXPECT_EQ(settingsBytes(), settings);
    EXPECT_EQ(historyBytes(), history);
    const CommandResult status = run({"--status"});
    EXPECT_EQ(status.exitCode, 0u);
    EXPECT_TRUE(std::regex_match(status.out, std::regex("ON - Awake .* - auto-off 30m\n")))
        << status.out;
    EXPECT_EQ(windowsOfClass(kMainWindowClass).size(), 1u);
}

}  // namespace
}  // namespace lumivo::testing
