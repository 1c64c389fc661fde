// A start that finds no copy running: the order in which it applies its command, and the commands
// that must never make it the running copy.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <fstream>
#include <regex>

#include "cli_fixture.h"

namespace lumivo::testing {
namespace {

TEST_F(CliTest, AFirstStartAppliesItsCommandBeforeTheRulesTakeTheirFirstLook) {
    const struct {
        std::vector<std::string> arguments;
        const char* started;  // the whole of standard output, as a regular expression
    } cases[] = {
        {{"--toggle"}, "ON - Awake 00:00:0\\d\n"},
        {{"--on", "30"}, "ON - Awake 00:00:0\\d - auto-off 30m\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // A schedule that holds all day, every day.
        std::ofstream(dataFolder() / "settings.json") << R"({
  "onboarding_seen": true,
  "rule_schedule_enabled": true,
  "rule_schedule_days": ["mon", "tue", "wed", "thu", "fri", "sat", "sun"],
  "rule_schedule_from": "00:00",
  "rule_schedule_to": "00:00"
})";
        const CommandResult started = startRunningCopy(c.arguments);
        EXPECT_TRUE(std::regex_match(started.out, std::regex(c.started)))
            << started.out << started.err;

        const CommandResult status = run({"--status"});
        EXPECT_EQ(status.exitCode, 0u) << status.out;
        EXPECT_EQ(status.out.find("schedule"), std::string::npos)
            << "the command's session holds, and the rules leave it alone: " << status.out;
        EXPECT_EQ(historyBytes(), "") << "no session of the schedule was started and ended";

        EXPECT_EQ(run({"--quit"}).exitCode, 0u);
        EXPECT_EQ(running->waitForExit(kCommandLimit), 0u);
        running.reset();
        std::filesystem::remove(dataFolder() / "analytics.json");
    }
}

// The single-instance mutex as a copy that this user may not open would leave it: asking about it
// finds a copy, claiming it finds none. A copy that ends between the two looks the same.
class UnclaimableInstance {
public:
    UnclaimableInstance() {
        PSECURITY_DESCRIPTOR denyEveryone = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;GA;;;WD)", SDDL_REVISION_1,
                                                             &denyEveryone, nullptr);
        SECURITY_ATTRIBUTES attributes{sizeof attributes, denyEveryone, FALSE};
        _mutex.reset(CreateMutexW(&attributes, FALSE, L"Local\\Lumivo.SingleInstance"));
        LocalFree(denyEveryone);
    }
    bool held() const { return _mutex.get() != nullptr; }

private:
    win32::UniqueHandle _mutex;
};

TEST_F(CliTest, StatusAndQuitNeverBecomeTheRunningCopy) {
    const UnclaimableInstance instance;
    ASSERT_TRUE(instance.held());
    const struct {
        const char* command;
        DWORD exitCode;
    } cases[] = {{"--status", 3}, {"--quit", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        LumivoCommand lumivo(profile.path(), {c.command});
        const CommandResult result = lumivo.finish();
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, "Lumivo is not running.\n");
        EXPECT_TRUE(windowsOfClass(kMainWindowClass).empty());
    }
}

}  // namespace
}  // namespace lumivo::testing
