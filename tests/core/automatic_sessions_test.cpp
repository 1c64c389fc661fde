// The rules driving the real engine on fake time and a fake system.
#include "core/rules/automatic_sessions.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/engine_fixture.h"
#include "support/fake_rule_sensors.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

std::string hhmm(int minuteOfDay) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minuteOfDay / 60, minuteOfDay % 60);
    return text;
}

class AutomaticSessionsTest : public EngineFixture {
protected:
    AutomaticSessionsTest() {
        engine.onSessionEnded = [this] {
            ++sessionsEnded;
            rules.sessionEnded();
        };
        rules.onSessionStarted = [this](const SessionOrigin& origin) { started.push_back(origin); };
        // Half a minute into a minute, so that "the next minute" is not a matter of rounding.
        clock.set(TimePoint{std::chrono::minutes(29'016'666)} + 30s);
    }

    RuleSettings& ruleSettings() { return settingsRecord().rules; }

    // A schedule of one minute that starts at the next turn of the minute.
    void scheduleTheNextMinute() {
        const LocalTime next = *localTimeOf(clock.now() + 1min);
        ruleSettings().scheduleEnabled = true;
        ruleSettings().scheduleDays = {weekdayName(next.weekday)};
        ruleSettings().scheduleFrom = hhmm(next.minuteOfDay);
        ruleSettings().scheduleTo = hhmm((next.minuteOfDay + 1) % 1440);
    }

    FakeRuleSensors sensors;
    AutomaticSessions rules{settings, engine, timers, clock, sensors};
    std::vector<SessionOrigin> started;
};

TEST_F(AutomaticSessionsTest, WithEveryRuleOffNothingIsWatched) {
    rules.evaluateNow();
    EXPECT_EQ(timers.activeTimers(), 0u);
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
    timers.advance(29s);
    EXPECT_FALSE(engine.isOn()) << "a schedule alone is looked at as the minute turns";

    timers.advance(2s);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().source, SessionSource::schedule);
    EXPECT_EQ(engine.origin().reason, "schedule until " + ruleSettings().scheduleTo);
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:00 - schedule");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], engine.origin());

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

    sensors.processes = {"System", "obs64.exe"};
    timers.advance(AutomaticSessions::kSamplePeriod);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().reason, "while obs64.exe runs");
    EXPECT_EQ(engine.buildStatus(), "ON - Awake 00:00:00 - obs64.exe");

    timers.advance(10min);
    EXPECT_TRUE(engine.isOn());
    EXPECT_EQ(sessionsEnded, 0);

    sensors.processes = {"System"};
    timers.advance(AutomaticSessions::kSamplePeriod);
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

    engine.turnOff();
    timers.advance(1min);
    EXPECT_FALSE(engine.isOn()) << "the rule must not switch Lumivo on again under the user";

    engine.turnOn(30);
    sensors.processes = {};
    timers.advance(1min);
    EXPECT_TRUE(engine.isOn()) << "a rule never ends a session the user started";
    EXPECT_EQ(engine.origin().source, SessionSource::manual);
    engine.turnOff();

    sensors.processes = {"obs64.exe"};
    timers.advance(AutomaticSessions::kSamplePeriod);
    EXPECT_TRUE(engine.isOn()) << "once it stopped holding, the rule may act again";
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(AutomaticSessionsTest, ASystemThatCannotBeReadChangesNothing) {
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    sensors.processes = {"obs64.exe"};
    rules.evaluateNow();
    ASSERT_TRUE(engine.isOn());
    sensors.fail = true;
    timers.advance(1min);
    EXPECT_TRUE(engine.isOn());
    sensors.fail = false;
    sensors.processes = {};
    timers.advance(AutomaticSessions::kSamplePeriod);
    EXPECT_FALSE(engine.isOn());
}

TEST_F(AutomaticSessionsTest, TrafficStartsASessionThatOutlastsItByTheQuietPeriod) {
    ruleSettings().activityEnabled = true;
    ruleSettings().quietMinutes = 1;
    std::uint64_t octets = 0;
    std::chrono::milliseconds uptime = 0ms;
    const auto everySample = [&](std::uint64_t bytes) {
        uptime += AutomaticSessions::kSamplePeriod;
        octets += bytes;
        sensors.counters = {uptime, {{1, octets}}, CpuTimes{}};
        timers.advance(AutomaticSessions::kSamplePeriod);
    };
    sensors.counters = {uptime, {{1, octets}}, CpuTimes{}};
    rules.evaluateNow();
    everySample(5 * 1024 * 1024);
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(engine.origin().reason, "network busy");
    EXPECT_EQ(engine.buildStatus(), "ON - Awake 00:00:00 - activity");
    for (int i = 0; i < 11; ++i) everySample(0);
    EXPECT_TRUE(engine.isOn()) << "55 s into a quiet period of a minute";
    everySample(0);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(sensors.processReads, 0);
}

TEST_F(AutomaticSessionsTest, RulesTurnedOffEndTheirSessionAndTheWatching) {
    scheduleTheNextMinute();
    rules.evaluateNow();
    timers.advance(31s);
    ASSERT_TRUE(engine.isOn());
    ruleSettings().scheduleEnabled = false;
    rules.evaluateNow();
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(timers.activeTimers(), 0u);
}

// The organisation's DisableRules: every rule off whatever the settings keep, and on again once
// the policy is lifted.
TEST_F(AutomaticSessionsTest, ThePolicyAgainstRulesEndsTheirSessionAndTheWatching) {
    RawPolicyValues machine;
    ManagedPolicies policies([&] { return readEffectivePolicies(machine, {}); });
    AutomaticSessions governed{settings, engine, timers, clock, sensors, policies};
    ruleSettings().appsEnabled = true;
    ruleSettings().apps = {"obs64.exe"};
    sensors.processes = {"obs64.exe"};
    governed.evaluateNow();
    ASSERT_TRUE(engine.isOn());

    machine["DisableRules"] = {true, 1, "REG_DWORD"};
    policies.refresh();
    governed.evaluateNow();
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - rule ended");
    EXPECT_EQ(timers.activeTimers(), 0u);
    EXPECT_TRUE(ruleSettings().appsEnabled) << "the settings are left as they are";

    machine.clear();
    policies.refresh();
    governed.evaluateNow();
    EXPECT_TRUE(engine.isOn());
}

}  // namespace
}  // namespace lumivo::testing
