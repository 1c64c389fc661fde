// The engine when the user's session is locked and unlocked, when the PC wakes from sleep, and
// when the user is at work with the mouse.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/engine_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

class LockAndResumeTest : public EngineFixture {
protected:
    // Ticks come every 20 seconds, so a minute on the fake timers is three ticks; the counts and
    // waits below rest on this.
    LockAndResumeTest() { settingsRecord().intervalSeconds = 20; }

    // Forgets what the fake has recorded so far, so that counts and call lists cover just the step
    // that follows.
    void clearCalls() { awake.calls.clear(); }
};

TEST_F(LockAndResumeTest, LockNeverNudgesAndFollowsTheLockBehavior) {
    const struct {
        const char* behavior;
        bool runsOn;
        int assertsWhileLocked;  // three ticks pass while locked
        bool requestHeld;
    } cases[] = {
        {"keep_awake", true, 3, true},
        {"pause", true, 0, false},
        {"end", false, 0, false},
    };
    // The cases share one engine, so each resets the count of ended sessions and finishes with the
    // engine off and unlocked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behavior);
        settingsRecord().lockBehavior = c.behavior;
        sessionsEnded = 0;
        // Zero minutes means a session without a deadline.
        engine.turnOn(0);
        clearCalls();

        engine.onLocked();
        // With keep_awake the ticks at 20, 40 and 60 seconds make the three expected calls, so
        // locking by itself adds none. A paused session makes no calls, but its time still counts.
        timers.advance(1min);

        EXPECT_EQ(engine.isOn(), c.runsOn);
        EXPECT_EQ(sessionsEnded, c.runsOn ? 0 : 1) << "an ended session is recorded as usual";
        EXPECT_EQ(awake.count("jiggle"), 0);
        EXPECT_EQ(awake.count("awake"), c.assertsWhileLocked);
        EXPECT_EQ(awake.heldRequest.has_value(), c.requestHeld);
        if (c.runsOn) {
            EXPECT_EQ(lastStatus(), "ON - Awake 00:01:00") << "the session runs on";
        } else {
            EXPECT_EQ(lastStatus(), "OFF - locked");
        }

        clearCalls();
        engine.onUnlocked();
        if (c.runsOn) {
            EXPECT_EQ(awake.calls, (std::vector<std::string>{"awake", "jiggle"}))
                << "unlock holds on again and nudges at once";
            EXPECT_EQ(awake.heldRequest, "Lumivo: until turned off");
        } else {
            EXPECT_TRUE(awake.calls.empty()) << "an ended session stays ended";
        }
        engine.turnOff({.silent = true});
    }
}

TEST_F(LockAndResumeTest, ATimedSessionEndsOnTimeWhileLocked) {
    for (const char* behavior : {"keep_awake", "pause"}) {
        SCOPED_TRACE(behavior);
        settingsRecord().lockBehavior = behavior;
        engine.turnOn(5);
        engine.onLocked();
        // Goes one tick past the deadline, so the end may come with the first tick after it.
        // Pausing for the lock must not stop the countdown.
        timers.advance(5min + 20s);
        EXPECT_FALSE(engine.isOn());
        EXPECT_EQ(lastStatus(), "OFF - timer ended");
        engine.onUnlocked();
        EXPECT_FALSE(engine.isOn());
    }
}

TEST_F(LockAndResumeTest, ASessionStartedWhileLockedWaitsForTheUnlockToNudge) {
    const struct {
        const char* behavior;
        // The end behavior acts on the moment of locking, so a session started later is held as
        // with keep_awake; pause still holds nothing until the unlock.
        bool heldAtStart;
    } cases[] = {{"keep_awake", true}, {"pause", false}, {"end", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behavior);
        settingsRecord().lockBehavior = c.behavior;
        engine.onLocked();
        clearCalls();

        engine.turnOn(0);
        EXPECT_TRUE(engine.isOn()) << "a session asked for while locked (a rule, a script) starts";
        EXPECT_EQ(awake.count("jiggle"), 0);
        EXPECT_EQ(awake.count("awake"), c.heldAtStart ? 1 : 0);
        EXPECT_EQ(awake.heldRequest.has_value(), c.heldAtStart);

        engine.onUnlocked();
        // Nothing was cleared since the start, so a count of one means this is the session's first
        // nudge.
        EXPECT_EQ(awake.count("jiggle"), 1);
        EXPECT_TRUE(awake.heldRequest);
        engine.turnOff({.silent = true});
    }
}

TEST_F(LockAndResumeTest, AnEngineMadeWhileThePcIsLockedKnowsItBeforeItsFirstSession) {
    const struct {
        const char* behavior;
        bool heldAtStart;
    } cases[] = {{"keep_awake", true}, {"pause", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behavior);
        settingsRecord().lockBehavior = c.behavior;
        // A fake of its own keeps the fixture's engine out of the counts, and declaring it first
        // lets it outlive the service built on it.
        FakeAwake lockedAwake;
        // Must be set before the service is made, since no onLocked call follows and this is its
        // one source for the locked state.
        lockedAwake.locked = true;
        LumivoService startedLocked(settings, clock, timers, lockedAwake);

        startedLocked.turnOn(120);  // a scheduled task at night, with no lock notice to come
        EXPECT_TRUE(startedLocked.locked());
        EXPECT_EQ(lockedAwake.count("jiggle"), 0) << "the lock screen is never nudged";
        EXPECT_EQ(lockedAwake.count("awake"), c.heldAtStart ? 1 : 0);
        EXPECT_EQ(lockedAwake.heldRequest.has_value(), c.heldAtStart);

        startedLocked.onUnlocked();
        EXPECT_EQ(lockedAwake.count("jiggle"), 1);
        EXPECT_TRUE(lockedAwake.heldRequest);
        startedLocked.turnOff({.silent = true});
    }
}

TEST_F(LockAndResumeTest, RepeatedLockOrUnlockChangesNothingMore) {
    settingsRecord().lockBehavior = "pause";
    engine.turnOn(0);
    engine.onLocked();
    // The second notice must not be taken as a toggle or end the session, and one unlock has to
    // undo both.
    engine.onLocked();
    EXPECT_TRUE(engine.isOn());
    engine.onUnlocked();
    clearCalls();
    engine.onUnlocked();
    EXPECT_EQ(awake.calls, (std::vector<std::string>{"awake", "jiggle"}))
        << "an unlock without a lock only refreshes";
    EXPECT_FALSE(engine.pausedByLock());
}

TEST_F(LockAndResumeTest, ResumeEndsASessionWhoseDeadlinePassedDuringSleep) {
    engine.turnOn(30);
    // Moves the clock without running timers, unlike timers.advance, so the deadline passes
    // unnoticed until onResumed looks at the time.
    clock.advance(2h);  // asleep: no timer ran
    engine.onResumed();
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - timer ended");
    EXPECT_EQ(sessionsEnded, 1);
    EXPECT_EQ(awake.heldRequest, std::nullopt);
    EXPECT_EQ(timers.activeTimers(), 0u);
}

TEST_F(LockAndResumeTest, ResumeHoldsOnAndNudgesAtOnce) {
    engine.turnOn(30);
    clock.advance(10min);
    clearCalls();
    engine.onResumed();
    EXPECT_EQ(awake.calls, (std::vector<std::string>{"awake", "jiggle"}));
    // The auto-off part names the session's full length, so it still says 30m after ten minutes.
    EXPECT_EQ(lastStatus(), "ON - Awake 00:10:00 - auto-off 30m");

    engine.onLocked();  // Windows often wakes to its lock screen
    clearCalls();
    engine.onResumed();
    // While locked, a resume renews the request but leaves out the nudge.
    EXPECT_EQ(awake.calls, (std::vector<std::string>{"awake"}));

    engine.turnOff({.silent = true});
    clearCalls();
    engine.onResumed();
    EXPECT_TRUE(awake.calls.empty()) << "nothing to resume while off";
}

// A refused nudge is tolerated right after an unlock or resume but ends the session on a regular
// tick. In the resume round the engine is still locked, so the nudge is first tried by the second
// onUnlocked.
TEST_F(LockAndResumeTest, ARejectedNudgeAfterUnlockOrResumeWaitsForTheNextTick) {
    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resume" : "unlock");
        engine.turnOn(0);
        engine.onLocked();
        // Set after turnOn, so that the session's first nudge goes through.
        awake.failJiggle = true;
        resume ? engine.onResumed() : engine.onUnlocked();
        EXPECT_TRUE(engine.isOn()) << "the desktop may still be switching back";

        engine.onUnlocked();
        timers.advance(20s);
        EXPECT_FALSE(engine.isOn()) << "a regular tick still ends on a refused nudge";
        EXPECT_EQ(lastStatus(), "OFF - error");
        awake.failJiggle = false;
    }
}

// Input counts as fresh when it is younger than the interval less one second, here 19,000 ms. The
// rule holds for the nudge at the start and on ticks alike, and skipping a nudge never skips the
// awake call.
TEST_F(LockAndResumeTest, NudgeOnlyWhenIdleSkipsTheNudgeWhileInputIsFresh) {
    const struct {
        bool onlyWhenIdle;
        std::optional<std::uint32_t> sinceInputMs;
        bool nudges;
    } cases[] = {
        {false, 0, true},              // the setting is off: as always
        {true, 0, false},              // the user is at work
        {true, 18'999, false},         // just under the interval less a second
        {true, 19'000, true},          // the last nudge an interval ago is not the user
        {true, 4'294'967'295u, true},  // the longest Windows can say
        {true, std::nullopt, true},    // Windows cannot tell: nudge as always
    };
    for (const auto& c : cases) {
        // The value is unsigned, so -1 prints as 4294967295 and the case without a reading has the
        // same label as the one before it.
        SCOPED_TRACE(::testing::Message() << c.onlyWhenIdle << " " << c.sinceInputMs.value_or(-1));
        settingsRecord().nudgeOnlyWhenIdle = c.onlyWhenIdle;
        // The fake's reading stays as set while time advances, so start and tick see the same age.
        awake.sinceInput = c.sinceInputMs;
        engine.turnOn(0);
        EXPECT_EQ(awake.count("jiggle"), c.nudges ? 1 : 0) << "at the start";
        clearCalls();
        timers.advance(20s);
        EXPECT_EQ(awake.count("jiggle"), c.nudges ? 1 : 0) << "on a tick";
        EXPECT_EQ(awake.count("awake"), 1) << "the execution state is asserted on every tick";
        EXPECT_EQ(lastStatus(), "ON - Awake 00:00:20");
        engine.turnOff({.silent = true});
        // Empties the record for the next case, whose first count must cover its own start alone.
        clearCalls();
    }
}

TEST_F(LockAndResumeTest, TheIdleMarginFollowsTheInterval) {
    settingsRecord().nudgeOnlyWhenIdle = true;
    settingsRecord().intervalSeconds = 120;
    // The margin at 120 seconds is 119,000 ms, so this age is fresh and the nudge is skipped. A
    // margin fixed at the 19,000 ms of the 20-second interval would nudge here.
    awake.sinceInput = 100'000;  // fresh for a two-minute interval, stale for a shorter one
    engine.turnOn(0);
    clearCalls();
    timers.advance(120s);
    EXPECT_EQ(awake.count("jiggle"), 0);
}

}  // namespace
}  // namespace lumivo::testing
