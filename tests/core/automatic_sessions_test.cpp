// The rules driving the real engine on fake time and a fake system.
#include "core/rules/automatic_sessions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "core/session/session_controller.h"
#include "support/engine_fixture.h"
#include "support/fake_rule_sensors.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// Zero-pads both parts, so 545 becomes "09:05". The input has to lie in 0 to 1439 already: 1440
// would print as "24:00", which is why scheduleTheNextMinute() wraps its end before the call.
std::string hhmm(int minuteOfDay) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minuteOfDay / 60, minuteOfDay % 60);
    return text;
}

// Keeps the origin of each session whose start was recorded.
class StartedOrigins final : public SessionHistory {
public:
    explicit StartedOrigins(const LumivoService& engine) : _engine(engine) {}
    // Reads the origin back from the engine and ignores the source it is handed, so an entry shows
    // what the engine held at the moment of the report. A start reported before the engine had its
    // new origin would show up here as a wrong entry.
    void sessionStarted(SessionSource) override { origins.push_back(_engine.origin()); }
    void sessionEnded() override {}

    std::vector<SessionOrigin> origins;

private:
    const LumivoService& _engine;
};

class AutomaticSessionsTest : public EngineFixture {
protected:
    AutomaticSessionsTest() {
        // Half a minute into a minute, so that "the next minute" is not a matter of rounding.
        clock.set(TimePoint{std::chrono::minutes(29'016'666)} + 30s);
    }

    // A reference into the live settings record. Writing through it announces nothing, so a test
    // follows a change with evaluateNow() or emits settings.changed itself.
    RuleSettings& ruleSettings() { return settingsRecord().rules; }

    // A schedule of one minute that starts at the next turn of the minute.
    void scheduleTheNextMinute() {
        // The weekday is taken from the coming minute, not the current one, so a schedule set up
        // in the last minute of a day gets the day on which it starts.
        const LocalTime next = *localTimeOf(clock.now() + 1min);
        ruleSettings().scheduleEnabled = true;
        ruleSettings().scheduleDays = {weekdayName(next.weekday)};
        ruleSettings().scheduleFrom = hhmm(next.minuteOfDay);
        // The end wraps at midnight: a start at 23:59 is minute 1439, and 1440 % 1440 gives 0, so
        // the schedule runs to "00:00".
        ruleSettings().scheduleTo = hhmm((next.minuteOfDay + 1) % 1440);
    }

    // Members are built in this order and destroyed in reverse: history needs the engine of the
    // base class, sessions needs history, and rules needs both sessions and sensors. Moving rules
    // up would hand it references to objects that do not exist yet.
    FakeRuleSensors sensors;
    StartedOrigins history{engine};
    SessionController sessions{engine, history};
    AutomaticSessions rules{settings, sessions, timers, clock, sensors};
    std::vector<SessionOrigin>& started = history.origins;
};

TEST_F(AutomaticSessionsTest, WithEveryRuleOffNothingIsWatched) {
    rules.evaluateNow();
    EXPECT_EQ(timers.activeTimers(), 0u);
    // onlyOnAc is a condition on the other rules and not a rule itself, so switching it on alone
    // must not start a timer either.
    ruleSettings().onlyOnAc = true;
    rules.evaluateNow();
    EXPECT_EQ(timers.activeTimers(), 0u);
    EXPECT_EQ(sensors.processReads + sensors.counterReads, 0);
    EXPECT_FALSE(engine.isOn());
}

TEST_F(AutomaticSessionsTest, AScheduleStartsAtItsMinuteAndEndsAsARuleEnded) {
    scheduleTheNextMinute();
    rules.evaluateNow();
    EXPECT_FALSE(engine.isOn());
    // The clock stands at second 30, so this reaches second 59 and the 2 s below reach one second
    // past the turn, inside the scheduled minute.
    timers.advance(29s);
    EXPECT_FALSE(engine.isOn()) << "a schedule alone is looked at as the minute turns";

    timers.advance(2s);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().source, SessionSource::schedule);
    EXPECT_EQ(engine.origin().reason, "schedule until " + ruleSettings().scheduleTo);
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:00 - schedule");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], engine.origin());

    // Moves to one second past scheduleTo. The schedule lasts a single minute, so by now the rule
    // has stopped holding and has ended its own session.
    timers.advance(1min);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - rule ended");
    EXPECT_EQ(sessionsEnded, 1);
    EXPECT_EQ(sensors.processReads + sensors.counterReads + sensors.powerReads, 0)
        << "a schedule reads nothing from the system";
}

TEST_F(AutomaticSessionsTest, AProgramHoldsItsSessionWhileItRuns) {
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    rules.evaluateNow();
    EXPECT_FALSE(engine.isOn());

    // The change lands between two looks, so nothing happens until the next read of the process
    // list, one kProgramsPeriod after the first.
    sensors.processes = {"System", "obs64.exe"};
    timers.advance(AutomaticSessions::kProgramsPeriod);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().reason, "while obs64.exe runs");
    EXPECT_EQ(engine.buildStatus(), "ON - Awake 00:00:00 - obs64.exe");

    // Many reads find the program still running. They must leave the session as it is and not end
    // and restart it, hence the check that sessionsEnded stays 0.
    timers.advance(10min);
    EXPECT_TRUE(engine.isOn());
    EXPECT_EQ(sessionsEnded, 0);

    sensors.processes = {"System"};
    timers.advance(AutomaticSessions::kProgramsPeriod);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - rule ended");
    EXPECT_EQ(sensors.counterReads, 0) << "activity is not watched for a program rule";
}

TEST_F(AutomaticSessionsTest, TheUserWinsOverARuleThatHolds) {
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    sensors.processes = {"obs64.exe"};
    rules.evaluateNow();
    ASSERT_TRUE(engine.isOn());

    // The program is still running here. The rule has to remember that its session was ended from
    // outside and stay passive until it has been seen not to hold.
    engine.turnOff();
    timers.advance(1min);
    EXPECT_FALSE(engine.isOn()) << "the rule must not switch Lumivo on again under the user";

    engine.turnOn(30);
    // The reads in the next minute find the program gone. That frees the rule to act again later,
    // yet it must not touch the manual session that is on meanwhile.
    sensors.processes = {};
    timers.advance(1min);
    EXPECT_TRUE(engine.isOn()) << "a rule never ends a session the user started";
    EXPECT_EQ(engine.origin().source, SessionSource::manual);
    engine.turnOff();

    sensors.processes = {"obs64.exe"};
    timers.advance(AutomaticSessions::kProgramsPeriod);
    EXPECT_TRUE(engine.isOn()) << "once it stopped holding, the rule may act again";
    // Three sessions ran but two were recorded: both of the rule's. The manual one was started on
    // the engine directly, past the SessionController that reports starts to history.
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(AutomaticSessionsTest, ASystemThatCannotBeReadChangesNothing) {
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    sensors.processes = {"obs64.exe"};
    rules.evaluateNow();
    ASSERT_TRUE(engine.isOn());
    // Every read in the coming minute fails. A failed read is no evidence that the program quit,
    // so the session stays; the later successful read of an empty list is what ends it.
    sensors.fail = true;
    timers.advance(1min);
    EXPECT_TRUE(engine.isOn());
    sensors.fail = false;
    sensors.processes = {};
    timers.advance(AutomaticSessions::kProgramsPeriod);
    EXPECT_FALSE(engine.isOn());
}

TEST_F(AutomaticSessionsTest, TrafficStartsASessionThatOutlastsItByTheQuietPeriod) {
    ruleSettings().activityEnabled = true;
    ruleSettings().quietMinutes = 1;
    std::uint64_t octets = 0;
    std::chrono::milliseconds uptime = 0ms;
    // Feeds one reading per period. The counters are running totals: octets only grows and uptime
    // moves in step with the fake clock, so a sample of 0 bytes repeats the old total and means no
    // traffic. They are set before the advance because the look happens during it.
    const auto everySample = [&](std::uint64_t bytes) {
        uptime += AutomaticSessions::kActivityPeriod;
        octets += bytes;
        sensors.counters = {uptime, {{1, octets}}, CpuTimes{}};
        timers.advance(AutomaticSessions::kActivityPeriod);
    };
    sensors.counters = {uptime, {{1, octets}}, CpuTimes{}};
    // The first look only supplies the totals to compare with. The next sample adds 5 MiB in 30 s,
    // about 170 KiB per second, and that difference starts the session.
    rules.evaluateNow();
    everySample(5 * 1024 * 1024);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().reason, "network busy");
    EXPECT_EQ(engine.buildStatus(), "ON - Awake 00:00:00 - activity");
    everySample(0);
    EXPECT_TRUE(engine.isOn()) << "30 s into a quiet period of a minute";
    // The second sample without traffic completes 60 s of quiet, which is the whole of
    // quietMinutes = 1, so the session ends here and not one sample earlier.
    everySample(0);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(sensors.processReads, 0);
}

TEST_F(AutomaticSessionsTest, EachSensorIsReadOnlyAsOftenAsItsRuleNeeds) {
    // An empty scheduleDays keeps the schedule from ever holding while its looks at the turn of
    // the minute go on. The rows can thus count reads without a session starting.
    const auto allThree = [](RuleSettings& r) {
        r.scheduleEnabled = true;
        r.scheduleDays = {};
        r.appsEnabled = true;
        r.apps = {"obs64.exe"};
        r.activityEnabled = true;
    };
    // The counts include the look at the start: programs are read every 10 s, so 1 + 120 / 10 =
    // 13, and activity every 30 s, so 1 + 120 / 30 = 5. Rules that cannot hold leave no timer
    // behind, whereas on battery a timer stays without any read of processes or counters, since
    // the rules can hold again once power is back.
    const struct {
        const char* what;
        std::function<void(RuleSettings&)> rules;
        bool onAc;
        int processReads;  // over two minutes, the look at the start included
        int counterReads;
        bool watching;  // a timer is left running
    } cases[] = {
        {"programs alone", [](RuleSettings& r) { r.appsEnabled = true, r.apps = {"vlc"}; }, true,
         13, 0, true},
        {"activity alone", [](RuleSettings& r) { r.activityEnabled = true; }, true, 0, 5, true},
        {"all three: the turns of the minute read nothing more", allThree, true, 13, 5, true},
        {"a program list of blanks cannot hold",
         [](RuleSettings& r) {
             r.appsEnabled = true, r.apps = {" ", ""};
         },
         true, 0, 0, false},
        {"two thresholds of zero cannot hold",
         [](RuleSettings& r) {
             r.activityEnabled = true;
             r.networkKilobytesPerSecond = 0;
             r.cpuPercent = 0;
         },
         true, 0, 0, false},
        {"on battery under only on AC power",
         [&](RuleSettings& r) {
             allThree(r);
             r.onlyOnAc = true;
         },
         false, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ruleSettings() = {};
        c.rules(ruleSettings());
        // Assigned in place because rules keeps using this same object. The assignment also sets
        // the read counts back for the row.
        sensors = FakeRuleSensors{};
        sensors.onAc = c.onAc;
        sensors.counters = {1s, {{1, 0}}, CpuTimes{}};
        // Has to replace the timer of the row before: the blank program list follows a row that
        // left one running and expects none.
        rules.evaluateNow();
        timers.advance(2min);
        EXPECT_EQ(sensors.processReads, c.processReads);
        EXPECT_EQ(sensors.counterReads, c.counterReads);
        EXPECT_EQ(timers.activeTimers() > 0, c.watching);
        EXPECT_FALSE(engine.isOn());
    }
}

// Whenever in the period a program starts, and whatever else wakes the rules in between, the
// next read of the process list sees it.
TEST_F(AutomaticSessionsTest, AProgramIsNoticedWithinItsPeriodOfStarting) {
    // The delays lie on, just before and between the 10 s reads. The clock is not reset between
    // rows, so the turn of the minute moves: the first row with a schedule begins at second 34,
    // and its turn comes 26 s in, before the program starts at 29 s.
    const struct {
        std::chrono::milliseconds startsAfter;  // after the look at the start
        bool withSchedule;                      // turns of the minute in between
    } cases[] = {{0ms, false}, {1ms, false}, {4s, false}, {9999ms, false},
                 {10s, false}, {29s, true},  {30s, true}, {31s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.startsAfter.count() << " ms, schedule " << c.withSchedule);
        ruleSettings() = {.scheduleEnabled = c.withSchedule,
                          .scheduleDays = {},
                          .appsEnabled = true,
                          .apps = {"obs64.exe"}};
        sensors.processes = {};
        rules.evaluateNow();
        timers.advance(c.startsAfter);
        ASSERT_FALSE(engine.isOn());
        sensors.processes = {"obs64.exe"};
        // Reads 10 s apart put one into any stretch of that length. A program started at 10 s,
        // just after a read, is seen by the one at 20 s. If the look at a turn of the minute
        // pushed the next read back, this could fail.
        timers.advance(AutomaticSessions::kProgramsPeriod);
        EXPECT_TRUE(engine.isOn());
        sensors.processes = {};
        timers.advance(AutomaticSessions::kProgramsPeriod);
        EXPECT_FALSE(engine.isOn()) << "and its end within the period too";
    }
}

// Programs are read more often than activity; a look for programs alone must not take the
// missing activity reading for a quiet one.
TEST_F(AutomaticSessionsTest, BetweenActivityReadingsTheLatestOneStands) {
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    ruleSettings().activityEnabled = true;
    // No quiet period at all, so nothing but the latest reading keeps the session on between two
    // activity reads.
    ruleSettings().quietMinutes = 0;
    sensors.counters = {0s, {{1, 0}}, CpuTimes{}};
    rules.evaluateNow();
    sensors.counters = {AutomaticSessions::kActivityPeriod, {{1, 100'000'000}}, CpuTimes{}};
    timers.advance(AutomaticSessions::kActivityPeriod);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().source, SessionSource::activity);
    const int countersRead = sensors.counterReads;

    // Stops one second short of the next activity read. The program reads at 10 s and 20 s fall in
    // this stretch; they find no obs64.exe and have no new counters to go by.
    timers.advance(AutomaticSessions::kActivityPeriod - 1s);
    EXPECT_TRUE(engine.isOn()) << "still busy as far as anyone measured";
    EXPECT_EQ(sensors.counterReads, countersRead);
    EXPECT_EQ(sessionsEnded, 0);

    // The total is the same as before while uptime has moved on, so this reading shows no traffic.
    // The 1 s below completes the period and triggers the read.
    sensors.counters = {2 * AutomaticSessions::kActivityPeriod, {{1, 100'000'000}}, CpuTimes{}};
    timers.advance(1s);
    EXPECT_TRUE(engine.isOn()) << "one quiet reading alone ends nothing";
    sensors.counters = {3 * AutomaticSessions::kActivityPeriod, {{1, 100'000'000}}, CpuTimes{}};
    timers.advance(AutomaticSessions::kActivityPeriod);
    EXPECT_FALSE(engine.isOn()) << "the second reading shows no traffic either";
}

// A lock that ends sessions is not the user turning Lumivo off: the rule waits out the lock and
// holds again after the unlock, whether it is looked at as the minute turns or more often.
TEST_F(AutomaticSessionsTest, ALockThatEndsTheRulesSessionLeavesTheRuleToStartItAfterUnlock) {
    const struct {
        const char* what;
        std::function<void(RuleSettings&)> rule;
        // How long after the unlock the rule may take to be looked at again: a minute for a
        // schedule, the shorter program period for a program.
        std::chrono::milliseconds lookPeriod;
    } cases[] = {
        {"schedule",
         [](RuleSettings& r) {
             r.scheduleEnabled = true;
             r.scheduleDays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
             // Equal ends on all seven days make a schedule that holds at whatever minute the test
             // has reached, so it is on at the first look and still holds after the lock.
             r.scheduleFrom = r.scheduleTo = "00:00";
         },
         1min},
        {"program",
         [](RuleSettings& r) {
             r.appsEnabled = true;
             r.apps = {"obs64.exe"};
         },
         AutomaticSessions::kProgramsPeriod},
    };
    settingsRecord().lockBehavior = "end";
    sensors.processes = {"obs64.exe"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ruleSettings() = {};
        c.rule(ruleSettings());
        rules.evaluateNow();
        ASSERT_TRUE(engine.isOn());
        const SessionOrigin origin = engine.origin();

        engine.onLocked();
        EXPECT_EQ(lastStatus(), "OFF - locked");
        // Long enough for several looks of either rule. They find it holding and must still not
        // start a session.
        timers.advance(5min);
        EXPECT_FALSE(engine.isOn()) << "no rule starts a session while the lock lasts";

        engine.onUnlocked();
        timers.advance(c.lookPeriod);
        EXPECT_TRUE(engine.isOn()) << "the rule holds again after the unlock";
        EXPECT_EQ(engine.origin(), origin);
        // One start before the lock and one after the unlock, the second with the same origin as
        // the first.
        EXPECT_EQ(started.size(), 2u);

        // Leaves the engine off and the list empty, so that the count of two starts is right for
        // the next row as well.
        engine.turnOff({.silent = true});
        started.clear();
    }
}

// When the program that named a session quits and another listed one keeps it going, the
// session goes on, now named after the one that holds it.
TEST_F(AutomaticSessionsTest, TheProgramThatHoldsASessionNamesIt) {
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe", "vlc.exe"};
    sensors.processes = {"obs64.exe", "vlc.exe"};
    rules.evaluateNow();
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(awake.heldRequest, "Lumivo: while obs64.exe runs");

    // obs64.exe quits but vlc.exe still satisfies the rule. The elapsed time of 00:00:10 in the
    // status shows that the session was renamed and not restarted, and the held request has to
    // change its text along with it.
    sensors.processes = {"vlc.exe"};
    timers.advance(AutomaticSessions::kProgramsPeriod);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:10 - vlc.exe");
    EXPECT_EQ(awake.heldRequest, "Lumivo: while vlc.exe runs");
    EXPECT_EQ(engine.origin().reason, "while vlc.exe runs");
    EXPECT_EQ(sessionsEnded, 0) << "one session";
    EXPECT_EQ(started.size(), 1u);

    // With both running again the session keeps its current name. Choosing afresh at each look
    // would rename it back to obs64.exe, which was preferred at the start.
    sensors.processes = {"obs64.exe", "vlc.exe"};
    timers.advance(AutomaticSessions::kProgramsPeriod);
    EXPECT_EQ(awake.heldRequest, "Lumivo: while vlc.exe runs") << "the name stays while it runs";
}

TEST_F(AutomaticSessionsTest, RulesTurnedOffEndTheirSessionAndTheWatching) {
    scheduleTheNextMinute();
    rules.evaluateNow();
    timers.advance(31s);
    ASSERT_TRUE(engine.isOn());
    // Switched off one second into the scheduled minute, while the schedule still holds, so the
    // end comes from the setting and not from the time.
    ruleSettings().scheduleEnabled = false;
    rules.evaluateNow();
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(timers.activeTimers(), 0u);
}

// The rules hear of a saved change in the settings by themselves, once the save is over; a save
// that leaves the rules as they were makes them look at nothing.
TEST_F(AutomaticSessionsTest, ASavedRuleChangeIsLookedAtOnceTheSaveIsOver) {
    rules.evaluateNow();
    sensors.processes = {"obs64.exe"};
    settingsRecord().taskMinutes = 40;
    settings.changed.emit();  // what a save announces
    timers.advance(0s);
    EXPECT_EQ(sensors.processReads, 0) << "a change of no rule";

    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    settings.changed.emit();
    EXPECT_FALSE(engine.isOn()) << "looked at inside the save";
    // Advancing by 0 s moves no time but runs what is already due, here the look that the rules
    // put off until the save had finished.
    timers.advance(0s);
    EXPECT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().reason, "while obs64.exe runs");
}

// The organisation's DisableRules: every rule off whatever the settings keep, and on again once
// the policy is lifted.
TEST_F(AutomaticSessionsTest, ThePolicyAgainstRulesEndsTheirSessionAndTheWatching) {
    RawPolicyValues machine;
    ManagedPolicies policies([&] { return readEffectivePolicies(machine, {}); });
    // A second set of rules on the same engine and timers, this one under policies. The fixture's
    // own rules never look in this test, so they cannot start a session that the policy forbids.
    AutomaticSessions governed{settings, sessions, timers, clock, sensors, policies};
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    sensors.processes = {"obs64.exe"};
    governed.evaluateNow();
    ASSERT_TRUE(engine.isOn());

    machine["DisableRules"] = {true, 1, "REG_DWORD"};
    // The policies are read from machine anew on refresh(), and evaluateNow() then applies them,
    // so the two calls have to come in this order.
    policies.refresh();
    governed.evaluateNow();
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - rule ended");
    EXPECT_EQ(timers.activeTimers(), 0u);
    EXPECT_TRUE(ruleSettings().appsEnabled) << "the settings are left as they are";

    machine.clear();
    policies.refresh();
    // The program ran throughout and the session still comes back at once: an end brought about by
    // the policy does not hold the rule back the way the user's turnOff() does.
    governed.evaluateNow();
    EXPECT_TRUE(engine.isOn());
}

}  // namespace
}  // namespace lumivo::testing
