/*
 * Runs the session engine on hand-moved time with a fake in place of the system calls. A session
 * begins with turnOn, which asserts the execution state and nudges; periodic ticks then repeat
 * that, report the elapsed time and end the session on a passed deadline, a low battery or a
 * failed call. The tests change settings through settingsRecord(), move time with timers.advance,
 * and read the outcome from the status lines, the recorded calls and the fixture's counters. Those
 * are shared by the cases of a table, so a loop that compares counts per case resets them first.
 */
#include "core/services/lumivo_service.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/engine_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

class LumivoServiceTest : public EngineFixture {};

TEST_F(LumivoServiceTest, TurnOnReportsTheSessionKind) {
    // Zero and negative minutes both mean a session without a deadline, and the status then leaves
    // out the auto-off part.
    const struct {
        std::int64_t minutes;
        const char* status;
        bool hasDeadline;
    } cases[] = {
        {0, "ON - Awake 00:00:00", false},
        {-5, "ON - Awake 00:00:00", false},
        {30, "ON - Awake 00:00:00 - auto-off 30m", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        engine.turnOn(c.minutes);
        EXPECT_TRUE(engine.isOn());
        EXPECT_EQ(lastStatus(), c.status);
        EXPECT_EQ(engine.autoOffAt().has_value(), c.hasDeadline);
        // From the second case on, turnOn meets a running session; a count of one shows that the
        // old timer was replaced and not joined by another.
        EXPECT_EQ(timers.activeTimers(), 1u);
    }
    EXPECT_EQ(sessionsEnded, 0) << "restarting a running engine is a switch, not an end";
}

TEST_F(LumivoServiceTest, TheOriginLastsAsLongAsItsSession) {
    const SessionOrigin fromSchedule{.source = SessionSource::schedule,
                                     .reason = "schedule until 17:00",
                                     .statusSuffix = " - schedule"};
    std::optional<SessionOrigin> seenAtEnd;
    // The handler asks the engine for the origin while the end is being announced, so the engine
    // must clear the origin after emitting sessionEnded, not before.
    const Connection atEnd = engine.sessionEnded.connect([&] { seenAtEnd = engine.origin(); });

    engine.turnOn(30, fromSchedule);
    EXPECT_EQ(engine.origin(), fromSchedule);
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:00 - auto-off 30m - schedule");
    // The suffix has to survive a tick: the line is built anew with the elapsed time, and the
    // origin's suffix still goes at its end.
    timers.advance(20s);
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:20 - auto-off 30m - schedule");

    engine.turnOff({.status = "OFF - rule ended"});
    EXPECT_EQ(seenAtEnd, fromSchedule) << "the history asks where the ended session came from";
    // Once turnOff has returned, the origin is back to its default, so a later session cannot
    // inherit this one's.
    EXPECT_EQ(engine.origin(), SessionOrigin{});
    EXPECT_EQ(lastStatus(), "OFF - rule ended");
}

TEST_F(LumivoServiceTest, TurnOnAssertsTheExecutionStateThenNudges) {
    engine.turnOn(0);
    // The exact order is checked: whatever was held before is released first, then the execution
    // state is asserted, then the nudge is made.
    EXPECT_EQ(awake.calls, (std::vector<std::string>{"release", "awake", "jiggle"}));
}

TEST_F(LumivoServiceTest, RejectedNudgeAtStartStillStartsTheSession) {
    // A refused nudge is tolerated at the start only; the same failure on a tick ends the session
    // with an error, as a test below shows.
    awake.failJiggle = true;
    engine.turnOn(0);
    EXPECT_TRUE(engine.isOn());
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:00");
}

TEST_F(LumivoServiceTest, TimedSessionEndsOnTheFirstTickAfterItsDeadline) {
    settingsRecord().intervalSeconds = 20;
    engine.turnOn(30);
    // At 20s a tick, the 90th falls at 30min. The comparison is strict, so a deadline just reached
    // does not end the session yet.
    timers.advance(30min);  // a tick lands exactly on the deadline: not yet after it
    EXPECT_TRUE(engine.isOn());
    EXPECT_EQ(lastStatus(), "ON - Awake 00:30:00 - auto-off 30m");

    timers.advance(20s);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - timer ended");
    EXPECT_EQ(sessionsEnded, 1);
    EXPECT_EQ(awake.calls.back(), "release");
    EXPECT_EQ(timers.activeTimers(), 0u);
    // Ending by itself clears the session's data too: no length and no start remain.
    EXPECT_EQ(engine.sessionMinutes(), 0);
    EXPECT_FALSE(engine.sessionStart());
}

TEST_F(LumivoServiceTest, EveryTickReassertsNudgesAndReports) {
    settingsRecord().intervalSeconds = 5;
    engine.turnOn(0);
    timers.advance(15s);
    // One call at the start and one at each of the ticks at 5s, 10s and 15s.
    EXPECT_EQ(awake.count("awake"), 4);
    EXPECT_EQ(awake.count("jiggle"), 4);
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:15");
}

TEST_F(LumivoServiceTest, IntervalIsClampedAtUse) {
    // The range is 5 to 120 seconds. The last case needs the clamp to see the full 64-bit value:
    // narrowed to 32 bits first, it would turn into -1 and come out as 5 instead of 120.
    const struct {
        std::int64_t setting;
        int seconds;
    } cases[] = {{1, 5}, {5, 5}, {0, 5}, {-5, 5}, {20, 20}, {120, 120}, {500, 120},
                 {std::numeric_limits<std::int64_t>::max(), 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        settingsRecord().intervalSeconds = c.setting;
        EXPECT_EQ(engine.intervalSeconds(), c.seconds);
        // Restarting gives the timer a fresh period, so the clamped value is checked where it is
        // used and not just where it is computed.
        engine.turnOn(0);
        EXPECT_EQ(timers.onlyPeriod(), std::chrono::seconds(c.seconds));
    }
}

TEST_F(LumivoServiceTest, ChangedIntervalTakesEffectAfterTheNextOldPeriodTick) {
    settingsRecord().intervalSeconds = 60;
    engine.turnOn(0);
    // The setting changes without any notice to the engine, which picks it up at its next tick, at
    // 60s. From then on ticks come at 70s, 80s, 90s and 100s; with the nudge at the start that
    // makes six.
    settingsRecord().intervalSeconds = 10;

    timers.advance(59s);
    EXPECT_EQ(awake.count("jiggle"), 1) << "no tick at the moment of the change";
    timers.advance(1s);
    EXPECT_EQ(awake.count("jiggle"), 2);
    timers.advance(9s);
    EXPECT_EQ(awake.count("jiggle"), 2);
    timers.advance(1s);
    EXPECT_EQ(awake.count("jiggle"), 3);
    timers.advance(30s);
    EXPECT_EQ(awake.count("jiggle"), 6);
    EXPECT_EQ(timers.activeTimers(), 1u);
}

TEST_F(LumivoServiceTest, BatteryRuleUsesTheClampedThresholdAndOnlyMainsProtects) {
    // The threshold is clamped to 5..50 and reaching it is enough: 0 acts as 5, so 5% ends the
    // session and 6% does not; 80 acts as 50, so 50% ends it and 51% does not. On mains even 1% is
    // no reason to stop, nor is an unknown percentage.
    const struct {
        std::int64_t threshold;
        std::optional<int> percent;
        bool onAc;
        bool ends;
    } cases[] = {
        {15, 15, false, true},   {15, 16, false, false}, {0, 5, false, true},
        {0, 6, false, false},    {80, 50, false, true},  {80, 51, false, false},
        {-3, 5, false, true},    {15, 1, true, false},   {15, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threshold << "% " << c.percent.value_or(-1)
                                          << (c.onAc ? " on AC" : " on battery"));
        settingsRecord().batteryAutoOffEnabled = true;
        settingsRecord().batteryThresholdPercent = c.threshold;
        awake.power = PowerInfo{c.percent, c.onAc, "label"};
        // The counters belong to the fixture and would carry over; resetting them also drops the
        // end caused by the cleanup of the previous case.
        sessionsEnded = batteryLowNotices = 0;
        engine.turnOn(0);
        timers.advance(20s);
        EXPECT_EQ(!engine.isOn(), c.ends);
        EXPECT_EQ(batteryLowNotices, c.ends ? 1 : 0);
        EXPECT_EQ(sessionsEnded, c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_EQ(lastStatus(), "OFF - battery low");
        }
        // Leaves the engine off for the next case, whether or not the battery ended this session.
        engine.turnOff({.silent = true});
    }
}

TEST_F(LumivoServiceTest, BatteryRuleIsOffUnlessEnabled) {
    // Three percent lies below the lowest threshold the clamp allows, so only the switch being off
    // keeps the session going.
    awake.power = PowerInfo{3, false, "Battery 3%"};
    engine.turnOn(0);
    timers.advance(1h);
    EXPECT_TRUE(engine.isOn());
}

TEST_F(LumivoServiceTest, AfterBatteryEndTheEngineStaysOffAndReleased) {
    settingsRecord().batteryAutoOffEnabled = true;
    awake.power = PowerInfo{10, false, "Battery 10%"};
    engine.turnOn(0);
    // Two hours leave room for many more ticks. A single notice and no active timer show that
    // ending the session also stops the ticking.
    timers.advance(2h);
    EXPECT_EQ(batteryLowNotices, 1);
    EXPECT_EQ(statuses.back(), "OFF - battery low");
    EXPECT_EQ(awake.calls.back(), "release");
    EXPECT_EQ(timers.activeTimers(), 0u);
}

TEST_F(LumivoServiceTest, StillOnReminderFiresOncePerSessionAndRearms) {
    settingsRecord().stillOnReminderHours = 2;
    // At 120s a tick, the 59th comes at 1h 58min and the 60th at exactly 2h. The reminder is due
    // on reaching its time, whereas a timed session ends only once its deadline is past.
    settingsRecord().intervalSeconds = 120;
    engine.turnOn(0);
    timers.advance(1h + 58min);
    EXPECT_EQ(stillOnNotices, 0);
    timers.advance(2min);
    EXPECT_EQ(stillOnNotices, 1);
    timers.advance(5h);
    EXPECT_EQ(stillOnNotices, 1);
    EXPECT_TRUE(engine.isOn()) << "the reminder does not end the session";

    // Turning on again while still on counts as a new session, so the reminder can fire once more.
    engine.turnOn(0);
    timers.advance(2h);
    EXPECT_EQ(stillOnNotices, 2);
}

TEST_F(LumivoServiceTest, StillOnReminderOffForZeroOrNegativeHours) {
    for (std::int64_t hours : {0, -1}) {
        settingsRecord().stillOnReminderHours = hours;
        engine.turnOn(0);
        // Thirty hours would be long enough for a reminder if zero or a negative number were taken
        // as already due.
        timers.advance(30h);
    }
    EXPECT_EQ(stillOnNotices, 0);
}

TEST_F(LumivoServiceTest, FailedWindowsCallOnTickEndsWithError) {
    for (bool failSetLumivo : {false, true}) {
        SCOPED_TRACE(failSetLumivo ? "execution state" : "nudge");
        sessionsEnded = 0;
        // Both failures are cleared before turnOn and one is set after it, so that the session
        // starts normally and the failure is met by a tick.
        awake.failJiggle = awake.failSetLumivo = false;
        engine.turnOn(0);
        (failSetLumivo ? awake.failSetLumivo : awake.failJiggle) = true;
        timers.advance(20s);
        EXPECT_FALSE(engine.isOn());
        EXPECT_EQ(lastStatus(), "OFF - error");
        EXPECT_EQ(sessionsEnded, 1);
        EXPECT_EQ(timers.activeTimers(), 0u);
    }
}

TEST_F(LumivoServiceTest, ToggleAndTurnOffReportEndsOnlyForRunningSessions) {
    // Turning off an engine that is already off still reports a status line, but no session has
    // ended, so the count stays at zero.
    engine.turnOff();
    EXPECT_EQ(lastStatus(), "OFF");
    EXPECT_EQ(sessionsEnded, 0);

    engine.toggle(45);
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:00 - auto-off 45m");
    // The minutes matter only when toggling on; here the session is running, so the call just
    // turns it off.
    engine.toggle(45);
    EXPECT_EQ(lastStatus(), "OFF");
    EXPECT_EQ(sessionsEnded, 1);
    EXPECT_EQ(awake.calls.back(), "release");
}

TEST_F(LumivoServiceTest, SilentTurnOffRecordsTheSessionWithoutAStatusLine) {
    engine.turnOn(0);
    const auto linesBefore = statuses.size();
    engine.turnOff({.silent = true});
    // Silence covers the status line alone. The end is still announced, so whatever records
    // sessions does not miss this one.
    EXPECT_EQ(statuses.size(), linesBefore);
    EXPECT_EQ(sessionsEnded, 1);
    EXPECT_EQ(engine.buildStatus(), "OFF");
}

TEST_F(LumivoServiceTest, ElapsedTimeFormat) {
    const struct {
        std::chrono::seconds elapsed;
        const char* status;
    } cases[] = {
        {0s, "ON - Awake 00:00:00"},
        {12min + 5s, "ON - Awake 00:12:05"},
        {25h + 1s, "ON - Awake 25:00:01"},
        {100h, "ON - Awake 100:00:00"},
        {-5s, "ON - Awake 00:00:00"},  // the clock was set back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        engine.turnOn(0);
        // Only the clock moves, without running the timers, so buildStatus has to work out the
        // elapsed time on the spot. Hours do not wrap at 24 (25h 1s reads 25:00:01), and a
        // negative span reads as zero.
        clock.advance(c.elapsed);
        EXPECT_EQ(engine.buildStatus(), c.status);
    }
}

TEST_F(LumivoServiceTest, AutoOffFarBeyondAnyDeadlineIsBounded) {
    const auto start = clock.now();
    // The status repeats the number asked for, but the deadline uses kMaxAutoOffMinutes: adding
    // this many minutes to a time point would overflow its count.
    engine.turnOn(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:00 - auto-off 9223372036854775807m");
    EXPECT_EQ(engine.autoOffAt(), start + std::chrono::minutes(LumivoService::kMaxAutoOffMinutes));
}

TEST_F(LumivoServiceTest, CallbacksMayBeUnset) {
    // A second engine on the fixture's clock, timers and fake, with nothing connected to its own
    // signals. Battery end and task timer must run through without a listener.
    LumivoService bare{settings, clock, timers, awake};
    settingsRecord().batteryAutoOffEnabled = true;
    settingsRecord().stillOnReminderHours = 1;
    awake.power = PowerInfo{5, false, "Battery 5%"};
    bare.turnOn(0);
    timers.advance(2h);
    bare.startTaskTimer(1);
    // The one-minute task timer has run out by the time it is polled, so the poll meets an expired
    // timer.
    timers.advance(2min);
    bare.pollTaskTimer();
    EXPECT_FALSE(bare.isOn());
}

}  // namespace
}  // namespace lumivo::testing
