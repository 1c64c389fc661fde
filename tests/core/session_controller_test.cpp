/*
 * Drives a SessionController over the fixture's engine and compares the on/off state, the history
 * entries and the number of changed signals after an action. Failures are switched on by flags,
 * awake.failSetLumivo for the engine and history.failWrites for the history, so refused starts and
 * failed writes follow the same path as normal ones. An auto-off is reached by advancing the
 * fixture's timers instead of waiting.
 */
#include "core/session/session_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/recording_history.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

const SessionOrigin kCommandLine{.source = SessionSource::commandLine};
// The suffix ends up behind the elapsed time in the status line, as in "ON - Awake 00:00:00 -
// schedule".
const SessionOrigin kSchedule{.source = SessionSource::schedule, .statusSuffix = " - schedule"};

class SessionControllerTest : public EngineFixture {
protected:
    RecordingHistory history;
    // Declared after history, which it is built from, and before countChanges, which connects to
    // it. Members are destroyed in reverse, so the counting listener goes first.
    SessionController controller{engine, history};
    int changes = 0;
    Connection countChanges = controller.changed.connect([this] { ++changes; });
};

TEST_F(SessionControllerTest, EveryWayToStartRecordsOnlyWhatTheEngineDid) {
    struct Case {
        const char* name;
        bool runningBefore;
        bool engineRefuses;
        std::function<bool(SessionController&, TimePoint)> act;
        bool onAfter;
        std::vector<std::string> records;
    };
    const auto on30 = [](SessionController& c, TimePoint) { return c.turnOn(30, kCommandLine); };
    const auto untilSoon = [](SessionController& c, TimePoint now) {
        return c.turnOnUntil(now + 90min, kCommandLine);
    };
    const auto withProcess = [](SessionController& c, TimePoint) {
        return c.turnOnWith(kCommandLine, nullptr);
    };
    const auto rule = [](SessionController& c, TimePoint) { return c.turnOn(0, kSchedule); };
    // toggle() takes no origin; a start through it is recorded as manual.
    const auto toggle = [](SessionController& c, TimePoint) { return c.toggle(15); };
    // A refused start leaves an "end" without a "start". With a session already running there are
    // two: the first closes the replaced manual session, the second comes from the refused start.
    const std::vector<Case> cases = {
        {"on from off", false, false, on30, true, {"start:command_line"}},
        {"on replaces a running session", true, false, on30, true,
         {"start:manual", "end", "start:command_line"}},
        {"on the engine refuses", false, true, on30, false, {"end"}},
        {"until from off", false, false, untilSoon, true, {"start:command_line"}},
        {"until the engine refuses", true, true, untilSoon, false,
         {"start:manual", "end", "end"}},
        {"while a process runs", false, false, withProcess, true, {"start:command_line"}},
        {"a rule", false, false, rule, true, {"start:schedule"}},
        {"toggle from off", false, false, toggle, true, {"start:manual"}},
        {"toggle from on", true, false, toggle, false, {"start:manual", "end"}},
        {"toggle the engine refuses", false, true, toggle, false, {"end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal left by the previous case is lifted first, because the preparing turnOn(0)
        // needs a willing engine. The history is cleared before that call, so its "start:manual"
        // is part of the expected records.
        awake.failSetLumivo = false;
        if (controller.isOn()) controller.turnOff();
        history.entries.clear();
        if (c.runningBefore) controller.turnOn(0);
        awake.failSetLumivo = c.engineRefuses;
        // Reset last, so that only signals caused by the tested action are counted.
        changes = 0;

        EXPECT_EQ(c.act(controller, clock.now()), c.onAfter);
        EXPECT_EQ(controller.isOn(), c.onAfter);
        EXPECT_EQ(history.entries, c.records);
        EXPECT_EQ(changes, 1);  // one action, one change, however many steps it took
    }
}

TEST_F(SessionControllerTest, EndsTheEngineReachesByItselfAreRecordedAndAnnounced) {
    int ended = 0;
    const Connection countEnds = controller.ended.connect([&] { ++ended; });
    controller.turnOn(1);
    // Drops the change that turnOn itself announced.
    changes = 0;
    timers.advance(2min);  // the auto-off
    EXPECT_FALSE(controller.isOn());
    EXPECT_EQ(history.entries, (std::vector<std::string>{"start:manual", "end"}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(controller.statusLine(), "OFF - timer ended");
    EXPECT_GE(changes, 1);
}

TEST_F(SessionControllerTest, TheStatusLineSaysHowTheLastSessionEnded) {
    EXPECT_EQ(controller.statusLine(), "OFF");
    controller.turnOn(0, kSchedule);
    EXPECT_EQ(controller.statusLine(), "ON - Awake 00:00:00 - schedule");
    controller.turnOff({.status = "OFF - rule ended"});
    EXPECT_EQ(controller.statusLine(), "OFF - rule ended");
}

TEST_F(SessionControllerTest, AHistoryThatCannotBeWrittenIsReportedAndTheSessionStillEnds) {
    std::vector<std::string> failures;
    const Connection hearFailures =
        controller.historyWriteFailed.connect([&](const std::string& why) { failures.push_back(why); });
    controller.turnOn(0);
    // Set after the start has been recorded, so only the write for the end fails and one message
    // is expected.
    history.failWrites = true;
    controller.turnOff();
    EXPECT_FALSE(controller.isOn());
    EXPECT_EQ(failures, (std::vector<std::string>{"disk full"}));
    // The wake lock is let go even though the history write failed.
    EXPECT_EQ(awake.calls.back(), "release");
}

}  // namespace
}  // namespace lumivo::testing
