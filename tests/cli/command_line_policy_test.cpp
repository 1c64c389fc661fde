// The command line of the real Lumivo.exe on a PC whose organisation turned it off: what asks or
// shows still works, everything else is refused with 2 and changes nothing, whether a running
// copy decides or the start that would have become one.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/policy_keys.h"

namespace lumivo::testing {
namespace {

constexpr char kDisabled[] = "Disabled by your organization.\n";
constexpr char kUsage[] = "Usage: Lumivo.exe \\[command\\]\n(.*\n)+";

HWND mainWindow() {
    const auto windows = windowsOfClass(kMainWindowClass);
    return windows.size() == 1 ? windows.front() : nullptr;
}

// The commands that would change something, with a real process for --while-pid to watch.
std::vector<std::vector<std::string>> refusedCommands(const IdleProcess& watched) {
    return {{"--on"},
            {"--on", "5"},
            {"--until", "12:00"},
            {"--while-pid", std::to_string(watched.id())},
            {"--toggle"},
            {"--off"},
            {"--quit"}};
}

class CommandLinePolicyTest : public CliTest {
protected:
    void TearDown() override {
        // The running copy holds the policy until it hears that it changed; --quit needs it gone.
        policies.clear();
        const HWND window = running ? mainWindow() : nullptr;
        if (window) {
            EXPECT_TRUE(broadcastPolicyChange(window));
        }
        CliTest::TearDown();
    }

    void expectRefused(const std::vector<std::string>& arguments) {
        SCOPED_TRACE(arguments.front());
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2u);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kDisabled);
    }

    PolicyKeys policies;
    IdleProcess watched;
};

TEST_F(CommandLinePolicyTest, TheRunningCopyRefusesAllButAskingAndShowingAndChangesNothing) {
    startRunningCopy({"--tray"});
    const HWND window = mainWindow();
    ASSERT_NE(window, nullptr);
    // A recorded session and one that runs, so that there is something to disturb.
    ASSERT_EQ(run({"--on"}).exitCode, 0u);
    ASSERT_EQ(run({"--on", "30"}).exitCode, 0u);

    PolicyKeys::set(HKEY_LOCAL_MACHINE, L"DisableCommandLine", 1);
    ASSERT_EQ(run({"--on", "30"}).exitCode, 0u)
        << "the running copy decides, by the policies it read when Windows last said so";
    ASSERT_TRUE(broadcastPolicyChange(window));
    const std::string settings = settingsBytes();
    const std::string history = historyBytes();

    for (const auto& arguments : refusedCommands(watched)) expectRefused(arguments);

    const struct {
        std::vector<std::string> arguments;
        DWORD exitCode;
        const char* output;  // the whole of standard output, as a regular expression
        bool visibleAfter;
    } allowed[] = {
        {{"--status"}, 0, "ON - Awake \\d\\d:\\d\\d:\\d\\d - auto-off 30m\n", false},
        {{"--help"}, 0, kUsage, false},
        // What the Run value holds when Lumivo starts hidden with Windows.
        {{"--tray"}, 0, "", false},
        {{"--show"}, 0, "", true},
        {{}, 0, "", true},
    };
    for (const auto& step : allowed) {
        SCOPED_TRACE(step.arguments.empty() ? "(none)" : step.arguments.front());
        const CommandResult result = run(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << result.err;
        EXPECT_TRUE(std::regex_match(result.out, std::regex(step.output))) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(
            waitUntil([&] { return (IsWindowVisible(window) != FALSE) == step.visibleAfter; },
                      kCommandLimit));
    }

    EXPECT_EQ(settingsBytes(), settings);
    EXPECT_EQ(historyBytes(), history);
    EXPECT_EQ(running->waitForExit(std::chrono::milliseconds(0)), static_cast<DWORD>(STILL_ACTIVE))
        << "--quit was refused";
    EXPECT_EQ(windowsOfClass(kMainWindowClass), std::vector<HWND>{window});

    // Lifted, and announced: the command line works again without a restart.
    PolicyKeys::clear();
    ASSERT_TRUE(broadcastPolicyChange(window));
    const CommandResult off = run({"--off"});
    EXPECT_EQ(off.exitCode, 0u) << off.err;
    EXPECT_EQ(off.out, "OFF\n");
}

TEST_F(CommandLinePolicyTest, AStartWithARefusedCommandEndsBeforeItStartsAnything) {
    PolicyKeys::set(HKEY_CURRENT_USER, L"DisableCommandLine", 1);
    const std::string settings = settingsBytes();
    for (const auto& arguments : refusedCommands(watched)) {
        expectRefused(arguments);
        EXPECT_TRUE(windowsOfClass(kMainWindowClass).empty());
    }
    EXPECT_EQ(settingsBytes(), settings);
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "analytics.json"));

    const CommandResult status = run({"--status"});
    EXPECT_EQ(status.exitCode, 3u);
    EXPECT_EQ(status.out, "Lumivo is not running.\n");
    const CommandResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_TRUE(std::regex_match(help.out, std::regex(kUsage)));
}

// A start without a refused command still becomes the running copy: at logon (--tray, from the
// Run value), from a shortcut, or asked to show itself.
struct Starter {
    const char* name;
    std::vector<std::string> arguments;
    bool visible;
};

void PrintTo(const Starter& starter, std::ostream* out) { *out << starter.name; }

class CommandLinePolicyStartTest : public CommandLinePolicyTest,
                                   public ::testing::WithParamInterface<Starter> {};

TEST_P(CommandLinePolicyStartTest, StillStartsTheProgram) {
    PolicyKeys::set(HKEY_LOCAL_MACHINE, L"DisableCommandLine", 1);
    const CommandResult started = startRunningCopy(GetParam().arguments);
    EXPECT_EQ(started.exitCode, static_cast<DWORD>(STILL_ACTIVE)) << started.err;
    EXPECT_EQ(started.out, "");
    EXPECT_EQ(started.err, "");
    const HWND window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(IsWindowVisible(window) != FALSE, GetParam().visible);
    expectRefused({"--on"});
}

INSTANTIATE_TEST_SUITE_P(Starts, CommandLinePolicyStartTest,
                         ::testing::Values(Starter{"Tray", {"--tray"}, false},
                                           Starter{"Plain", {}, true},
                                           Starter{"Show", {"--show"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivo::testing
