/*
 * Checks the engine's single task countdown: its limits, the time left as text and the one report
 * at its end. The tests start it, move the fixture's clock and call pollTaskTimer, which notices a
 * passed deadline, clears the countdown and fires taskDone. Until that poll the time left stays at
 * 00:00; afterwards there is none.
 */
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

class TaskTimerTest : public EngineFixture {};

TEST_F(TaskTimerTest, MinutesAreClampedToOneDay) {
    const struct {
        std::int64_t minutes;
        std::chrono::minutes runs;
    } cases[] = {{0, 1min}, {-3, 1min}, {1, 1min}, {25, 25min}, {1440, 1440min}, {5000, 1440min}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        engine.startTaskTimer(c.minutes);
        EXPECT_EQ(engine.taskEndsAt(), clock.now() + c.runs);
    }
}

TEST_F(TaskTimerTest, RemainingTimeIsWholeMinutesAndSeconds) {
    const struct {
        std::int64_t minutes;
        std::chrono::milliseconds elapsed;
        const char* remaining;
    } cases[] = {
        {25, 0ms, "25:00"},
        {25, 1ms, "24:59"},
        {1, 500ms, "00:59"},  // 59.5 s left
        {1440, 1ms, "1439:59"},
        {2, 61s, "00:59"},
        {1, 60s, "00:00"},
        {1, 10min, "00:00"},  // past the deadline, before any poll
    };
    // Part seconds are dropped, so 1 ms into 25 minutes already reads 24:59. Minutes are not split
    // into hours, and the text stops at 00:00 instead of going negative.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remaining);
        engine.startTaskTimer(c.minutes);
        clock.advance(c.elapsed);
        EXPECT_EQ(engine.taskRemainingHms(), c.remaining);
    }
}

TEST_F(TaskTimerTest, PollReportsTheEndExactlyOnce) {
    EXPECT_EQ(engine.taskRemainingHms(), std::nullopt);
    engine.startTaskTimer(1);
    clock.advance(59s);
    engine.pollTaskTimer();
    EXPECT_EQ(tasksDone, 0);

    clock.advance(1s);
    engine.pollTaskTimer();
    EXPECT_EQ(tasksDone, 1);
    EXPECT_EQ(engine.taskRemainingHms(), std::nullopt);
    engine.pollTaskTimer();
    EXPECT_EQ(tasksDone, 1);
}

TEST_F(TaskTimerTest, TimerIsClearedBeforeItsCallbackRuns) {
    const Connection check = engine.taskDone.connect([this] {
        EXPECT_EQ(engine.taskEndsAt(), std::nullopt);
        // If the countdown were cleared only after the callback, this poll would find it still
        // expired and report it again from inside the report.
        engine.pollTaskTimer();  // an early nested poll reports nothing more
    });
    engine.startTaskTimer(1);
    clock.advance(2min);
    engine.pollTaskTimer();
    EXPECT_EQ(tasksDone, 1);
}

TEST_F(TaskTimerTest, ClearAndRestartNeverReport) {
    engine.startTaskTimer(1);
    engine.startTaskTimer(5);  // replaces the running countdown
    // Two minutes are past the first deadline but short of the second, so a report here could only
    // come from the replaced countdown.
    clock.advance(2min);
    engine.pollTaskTimer();
    EXPECT_EQ(tasksDone, 0);
    engine.clearTaskTimer();
    clock.advance(10min);
    engine.pollTaskTimer();
    EXPECT_EQ(tasksDone, 0);
    EXPECT_EQ(engine.taskRemainingHms(), std::nullopt);
}

TEST_F(TaskTimerTest, SessionsDoNotTouchTheTask) {
    engine.startTaskTimer(10);
    const auto endsAt = engine.taskEndsAt();
    engine.turnOn(30);
    timers.advance(1min);
    engine.toggle(0);
    engine.turnOff();
    EXPECT_EQ(engine.taskEndsAt(), endsAt);
}

}  // namespace
}  // namespace lumivo::testing
