/*
 * Runs application commands through a CommandExecutor that works on the real engine and
 * SessionController, and checks what comes back and what is left behind. A command goes into
 * run(), which acts on the session, asks for a process watch or calls one of the window callbacks,
 * and returns an exit code with the text to print. Fakes stand at the edges: processes exist when
 * a test lists them, window calls are collected as words, and the history keeps its records as
 * strings. Policies come from raw values that take effect on a refresh.
 */
#include "core/session/command_executor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/policy/command_line_policy.h"
#include "core/policy/managed_policies.h"
#include "core/session/session_controller.h"
#include "support/engine_fixture.h"
#include "support/recording_history.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// Processes by id: those listed run, the others cannot be opened.
class FakeProcessWatches final : public ProcessWatches {
public:
    // Counts itself in while it lives, so owner.watching is the number of attachments still held.
    // The tests use it to see that a session lets go of its watch when it ends.
    struct Watch final : SessionAttachment {
        explicit Watch(FakeProcessWatches& owner) : owner(owner) { ++owner.watching; }
        ~Watch() override { --owner.watching; }
        FakeProcessWatches& owner;
    };

    std::variant<std::unique_ptr<SessionAttachment>, std::string> watch(
        std::uint32_t processId, std::function<void()> onEnded) override {
        // The presence of the key decides, not the bool stored under it. An id that is not listed
        // gives the error text and leaves ends and watching unchanged.
        if (!running.count(processId)) return std::string("No process has the id.");
        // Kept in the owner and not in the Watch, so the callback can end the session, and with it
        // destroy its own Watch, while it is still running.
        ends[processId] = std::move(onEnded);
        return std::make_unique<Watch>(*this);
    }

    std::map<std::uint32_t, bool> running;
    std::map<std::uint32_t, std::function<void()>> ends;
    int watching = 0;
};

RawPolicyValue dword(std::uint32_t value) { return {true, value, "REG_DWORD"}; }

class CommandExecutorTest : public EngineFixture {
protected:
    // A whole hour, 16:00 UTC (493000 % 24 = 16), so no odd seconds enter the deadline of the
    // --until test.
    CommandExecutorTest() { clock.set(TimePoint{std::chrono::hours(493'000)}); }

    void setPolicies(RawPolicyValues values) {
        machine = std::move(values);
        policies.refresh();
    }

    // Declared before policies, whose lambda reads it on each call. The executor comes last
    // because it is given references to the members above it.
    RawPolicyValues machine;
    ManagedPolicies policies{[this] { return readEffectivePolicies(machine, {}); }};
    RecordingHistory history;
    SessionController sessions{engine, history};
    FakeProcessWatches processes;
    std::vector<std::string> windowCalls;
    CommandExecutor executor{{sessions, settings, policies, clock, processes,
                              [this] { windowCalls.push_back("show"); },
                              [this] { windowCalls.push_back("quit"); }}};
};

TEST_F(CommandExecutorTest, EachCommandAnswersWithItsExitCodeAndRecordsWhatItStarted) {
    processes.running[4242] = true;
    struct Case {
        const char* name;
        bool onBefore;
        bool engineRefuses;
        AppCommand command;
        int exitCode;
        std::string text;
        std::vector<std::string> records;
    };
    // The records cover the whole row, including the "start:manual" of a session that was on
    // before. A refused start leaves "end" without a start. --status answers kOff while off, so a
    // caller can tell the state from the exit code alone, whereas --off is kDone even with nothing
    // to end.
    const std::vector<Case> cases = {
        {"--on 30", false, false, {.kind = AppCommandKind::on, .minutes = 30}, app_exit::kDone,
         "ON - Awake 00:00:00 - auto-off 30m\n", {"start:command_line"}},
        {"--on the engine refuses", false, true, {.kind = AppCommandKind::on}, app_exit::kError,
         "OFF - error\n", {"end"}},
        {"--on replaces a manual session", true, false, {.kind = AppCommandKind::on},
         app_exit::kDone, "ON - Awake 00:00:00\n", {"start:manual", "end", "start:command_line"}},
        {"--toggle from off", false, false, {.kind = AppCommandKind::toggle}, app_exit::kDone,
         "ON - Awake 00:00:00\n", {"start:command_line"}},
        {"--toggle the engine refuses", false, true, {.kind = AppCommandKind::toggle},
         app_exit::kError, "OFF - error\n", {"end"}},
        {"--toggle from on", true, false, {.kind = AppCommandKind::toggle}, app_exit::kDone,
         "OFF\n", {"start:manual", "end"}},
        {"--off", true, false, {.kind = AppCommandKind::off}, app_exit::kDone, "OFF\n",
         {"start:manual", "end"}},
        {"--off while off", false, false, {.kind = AppCommandKind::off}, app_exit::kDone, "OFF\n",
         {}},
        {"--status on", true, false, {.kind = AppCommandKind::status}, app_exit::kDone,
         "ON - Awake 00:00:00\n", {"start:manual"}},
        {"--status off", false, false, {.kind = AppCommandKind::status}, app_exit::kOff, "OFF\n",
         {}},
        {"--while-pid a running process", false, false,
         {.kind = AppCommandKind::whilePid, .processId = 4242}, app_exit::kDone,
         "ON - Awake 00:00:00\n", {"start:command_line"}},
        {"--while-pid an unknown process leaves the session alone", true, false,
         {.kind = AppCommandKind::whilePid, .processId = 7}, app_exit::kError,
         "No process has the id.\n", {"start:manual"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal is lifted first and set again only after the setup, or the manual session of
        // a row could not start.
        awake.failSetLumivo = false;
        sessions.turnOff();
        if (c.onBefore) sessions.turnOn(0);
        // Drops what earlier rows and the setup recorded, except the last entry when a manual
        // session was just started: that is its "start:manual", which the row expects first.
        history.entries.erase(history.entries.begin(),
                              history.entries.end() - (c.onBefore ? 1 : 0));
        awake.failSetLumivo = c.engineRefuses;

        const CommandReply reply = executor.run(c.command);
        EXPECT_EQ(reply.exitCode, c.exitCode);
        EXPECT_EQ(reply.text, c.text);
        EXPECT_EQ(history.entries, c.records);
    }
}

TEST_F(CommandExecutorTest, UntilEndsAtTheExactMinuteAsked) {
    const CommandReply reply = executor.run({.kind = AppCommandKind::until, .hour = 0, .minute = 0});
    ASSERT_EQ(reply.exitCode, app_exit::kDone);
    ASSERT_TRUE(engine.autoOffAt());
    const auto deadline = *engine.autoOffAt();
    EXPECT_GT(deadline, clock.now());
    EXPECT_LE(deadline - clock.now(), 24h);
    // The local time zone decides how far off midnight is, so the deadline is bounded and compared
    // with nextLocalTimeOfDay() instead of a fixed number. With UTC as local time it would be 8 h
    // ahead.
    EXPECT_EQ(nextLocalTimeOfDay(clock.now(), 0, 0), deadline);
}

TEST_F(CommandExecutorTest, AWatchedProcessEndsItsSessionAndGoesWithAnyOtherEnd) {
    processes.running[4242] = true;
    executor.run({.kind = AppCommandKind::whilePid, .processId = 4242});
    EXPECT_EQ(processes.watching, 1);
    // Plays the end of the process by calling what the executor registered. The session must end
    // with its own status text and release the watch.
    processes.ends[4242]();
    EXPECT_FALSE(sessions.isOn());
    EXPECT_EQ(sessions.statusLine(), "OFF - process ended");
    EXPECT_EQ(processes.watching, 0);

    executor.run({.kind = AppCommandKind::whilePid, .processId = 4242});
    // Here the process is still running and the session ends for another reason. The watch must go
    // too, or a later end of the process could reach a session it has nothing to do with.
    executor.run({.kind = AppCommandKind::off});
    EXPECT_EQ(processes.watching, 0);
}

TEST_F(CommandExecutorTest, TheWindowCommandsReachTheWindow) {
    executor.run({.kind = AppCommandKind::show});
    executor.run({.kind = AppCommandKind::start});
    executor.run({.kind = AppCommandKind::tray});
    const CommandReply quit = executor.run({.kind = AppCommandKind::quit});
    EXPECT_EQ(quit.exitCode, app_exit::kDone);
    // Three words for four commands: show and start both bring up the window, while tray calls
    // neither callback.
    EXPECT_EQ(windowCalls, (std::vector<std::string>{"show", "show", "quit"}));
}

TEST_F(CommandExecutorTest, AnOrganisationThatTurnedTheCommandLineOffRefusesWhatWouldChangeIt) {
    setPolicies({{"DisableCommandLine", dword(1)}});
    const CommandReply on = executor.run({.kind = AppCommandKind::on});
    EXPECT_EQ(on.exitCode, app_exit::kError);
    EXPECT_EQ(on.text, kCommandLineDisabledText);
    EXPECT_FALSE(sessions.isOn());
    // Asking for the status changes nothing, so it is still answered. kOff is the ordinary reply
    // for a session that is off, not the kError of a refusal.
    EXPECT_EQ(executor.run({.kind = AppCommandKind::status}).exitCode, app_exit::kOff);
}

}  // namespace
}  // namespace lumivo::testing
