// The engine under an organisation's policies: no cursor nudge, a session limit, a nudge range.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/policy/managed_policies.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "support/fake_awake.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// A real engine over fakes, with time passing when a test calls timers.advance(). Members are
// built in the order declared, so what the engine takes stands before it, and the status list
// before the subscription that fills it.
class LumivoServicePolicyTest : public ::testing::Test {
protected:
    LumivoServicePolicyTest() {
        // Gives three ticks a minute, which the counts and the 20 s steps below rest on.
        settings.settings.intervalSeconds = 20;
    }
    // Sets the machine's policies and lets the engine know, as the shell does.
    void setPolicies(RawPolicyValues values) {
        // The values replace the whole earlier set, so setPolicies({}) lifts every policy.
        // refresh() comes first because it reads machine again; applyPolicies() then acts on what
        // is newly in force.
        machine = std::move(values);
        policies.refresh();
        engine.applyPolicies();
    }

    RawPolicyValues machine;
    // Reads machine anew on each call. The user's half stays empty, so the policies in these tests
    // are all the machine's.
    ManagedPolicies policies{[this] { return readEffectivePolicies(machine, {}); }};
    SettingsService settings;
    ManualClock clock;
    ManualScheduler timers{clock};
    FakeAwake awake;
    LumivoService engine{settings, clock, timers, awake, policies};
    std::vector<std::string> statuses;
    Connection _statusLines =
        engine.statusChanged.connect([this](const std::string& s) { statuses.push_back(s); });
};

RawPolicyValue dword(std::uint32_t value) { return {true, value, "REG_DWORD"}; }

TEST_F(LumivoServicePolicyTest, WithoutCursorNudgeSessionsStillHoldTheExecutionState) {
    setPolicies({{"DisableCursorNudge", dword(1)}});
    engine.turnOn(0);
    timers.advance(1min);
    EXPECT_TRUE(engine.isOn());
    EXPECT_EQ(awake.count("jiggle"), 0);
    EXPECT_EQ(awake.count("awake"), 4);  // at the start and at each of three ticks
    EXPECT_EQ(statuses.back(), "ON - Awake 00:01:00");

    setPolicies({{"DisableCursorNudge", dword(0)}});  // left to the user again
    timers.advance(20s);
    EXPECT_EQ(awake.count("jiggle"), 1);
}

// A display that may sleep: the system alone is held, and no nudge is sent, since a nudge is
// input and would keep the display on. The organisation's choice wins over the user's either way.
TEST_F(LumivoServicePolicyTest, ADisplayThatMaySleepGetsNoDisplayRequestAndNoNudge) {
    const struct {
        bool setting;
        std::optional<std::uint32_t> policy;
        bool displayKept;
    } cases[] = {
        {true, std::nullopt, true},
        {false, std::nullopt, false},
        {true, 0, false},
        {false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "setting " << c.setting << ", policy "
                                          << (c.policy ? std::to_string(*c.policy) : "none"));
        settings.settings.keepDisplayOn = c.setting;
        settings.settings.intervalSeconds = 5;
        // An absent policy is passed as an empty set, which also clears the one left by the case
        // before.
        setPolicies(c.policy ? RawPolicyValues{{"KeepDisplayOn", dword(*c.policy)}}
                             : RawPolicyValues{});
        // Cleared after the policies are applied and before the session starts, so the counts
        // cover this session only: 1 + 60 s / 5 s = 13.
        awake.calls.clear();
        engine.turnOn(0);
        timers.advance(1min);
        EXPECT_EQ(engine.keepsDisplayOn(), c.displayKept);
        EXPECT_EQ(awake.count(c.displayKept ? "awake" : "awake system"), 13)
            << "at the start and at each of twelve ticks";
        EXPECT_EQ(awake.count(c.displayKept ? "awake system" : "awake"), 0);
        EXPECT_EQ(awake.count("jiggle"), c.displayKept ? 13 : 0);
        EXPECT_EQ(awake.requestScope,
                  c.displayKept ? AwakeScope::systemAndDisplay : AwakeScope::system);
        engine.turnOff();
        EXPECT_EQ(awake.calls.back(), "release");
    }
}

// The switch turned while a session runs reaches Windows at the next tick, power request and all.
TEST_F(LumivoServicePolicyTest, LettingTheDisplaySleepMidSessionTakesEffectAtTheNextTick) {
    engine.turnOn(0);
    const std::size_t requestsAtStart = awake.requests.size();
    settings.settings.keepDisplayOn = false;
    timers.advance(20s);
    EXPECT_EQ(awake.calls.back(), "awake system") << "no nudge once the display may sleep";
    EXPECT_EQ(awake.requestScope, AwakeScope::system);
    EXPECT_EQ(awake.requests.size(), requestsAtStart + 1) << "the request is made again once";
    // The scope is the same at this tick, so the request already made is kept: a new one follows a
    // change of scope, not each tick.
    timers.advance(20s);
    EXPECT_EQ(awake.requests.size(), requestsAtStart + 1);
}

TEST_F(LumivoServicePolicyTest, EverySessionEndsWithinTheSessionLimit) {
    const struct {
        std::int64_t minutes;  // what the session is turned on for; 0: until off
        std::int64_t endsAfter;
        const char* status;
    } cases[] = {
        {0, 60, "ON - Awake 00:00:00 - auto-off 60m"},
        {90, 60, "ON - Awake 00:00:00 - auto-off 60m"},
        {30, 30, "ON - Awake 00:00:00 - auto-off 30m"},
    };
    // The shorter of the two applies, with 0 counting as no end: 0 and 90 become 60, while 30
    // stays.
    setPolicies({{"MaxSessionMinutes", dword(60)}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        engine.turnOn(c.minutes);
        EXPECT_EQ(statuses.back(), c.status);
        // A tick falls exactly on the end, at 60:00 (180 x 20 s) or 30:00 (90 x 20 s), and leaves
        // the session on; the next one, 20 s later, ends it.
        timers.advance(std::chrono::minutes(c.endsAfter));
        EXPECT_TRUE(engine.isOn());
        timers.advance(20s);
        EXPECT_FALSE(engine.isOn());
        EXPECT_EQ(statuses.back(), "OFF - timer ended");
    }
    EXPECT_EQ(settings.settings.timedMinutes, 0) << "the policy never changes the settings";
}

TEST_F(LumivoServicePolicyTest, ANewSessionLimitReachesTheRunningSession) {
    engine.turnOn(0);
    timers.advance(10min);
    setPolicies({{"MaxSessionMinutes", dword(15)}});
    // Asserted, since the next line dereferences it. The limit counts from the start of the
    // session, not from the refresh: 10 minutes have gone, so 5 are left.
    ASSERT_TRUE(engine.autoOffAt());
    EXPECT_EQ(*engine.autoOffAt(), *engine.sessionStart() + 15min);
    timers.advance(5min + 20s);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(statuses.back(), "OFF - timer ended");
}

TEST_F(LumivoServicePolicyTest, ALimitAlreadyPassedEndsTheSessionAtOnce) {
    engine.turnOn(0);
    timers.advance(30min);
    // The new end, start + 20 min, lies 10 minutes back. The clock does not move after this, so
    // the session must end inside setPolicies() and not wait for a tick.
    setPolicies({{"MaxSessionMinutes", dword(20)}});
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(statuses.back(), "OFF - timer ended");
}

TEST_F(LumivoServicePolicyTest, ALiftedLimitGivesTheSessionBackWhatItWasTurnedOnFor) {
    setPolicies({{"MaxSessionMinutes", dword(20)}});
    engine.turnOn(45);
    timers.advance(10min);
    // The engine has to remember the 45 minutes asked for while 20 are in force. Lifting the limit
    // at 10 minutes, before the capped end, moves the end back out to 45.
    setPolicies({});
    EXPECT_EQ(*engine.autoOffAt(), *engine.sessionStart() + 45min);
    timers.advance(30min);
    EXPECT_TRUE(engine.isOn());
    EXPECT_EQ(engine.sessionMinutes(), 45);
}

TEST_F(LumivoServicePolicyTest, ASessionUntilATimeOfDayKeepsItsExactEndAcrossARefresh) {
    // The sooner of the chosen end and the limit applies: 120 min leaves 90 min 30 s alone, 60 min
    // cuts it short.
    const struct {
        const char* refresh;
        RawPolicyValues refreshed;
        std::chrono::system_clock::duration endsAfter;  // from the start
    } cases[] = {
        {"no limit", {}, 90min + 30s},
        {"a later limit", {{"MaxSessionMinutes", dword(120)}}, 90min + 30s},
        {"a sooner limit", {{"MaxSessionMinutes", dword(60)}}, 60min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refresh);
        setPolicies({});
        const TimePoint start = clock.now();
        // The odd 30 s would be lost if the end were kept in whole minutes, and with 20 s ticks it
        // falls between two of them (5430 / 20 = 271.5).
        engine.turnOnUntil(start + 90min + 30s);
        timers.advance(10min);

        setPolicies(c.refreshed);
        EXPECT_EQ(engine.autoOffAt(), start + c.endsAfter);
        timers.advance(c.endsAfter - 10min - 1ms);
        EXPECT_TRUE(engine.isOn());
        timers.advance(1ms);
        EXPECT_FALSE(engine.isOn()) << "it ends at that instant, not at a later tick";
        EXPECT_EQ(statuses.back(), "OFF - timer ended");
    }
}

TEST_F(LumivoServicePolicyTest, TheNudgeIntervalStaysInTheAllowedRange) {
    const struct {
        std::int64_t setting;
        RawPolicyValues policies;
        int interval;
    } cases[] = {
        {20, {}, 20},
        {10, {{"AllowedNudgeIntervalMin", dword(30)}}, 30},
        {100, {{"AllowedNudgeIntervalMax", dword(60)}}, 60},
        {45, {{"AllowedNudgeIntervalMin", dword(30)}, {"AllowedNudgeIntervalMax", dword(60)}}, 45},
        // a contradictory range is ignored: the usual 5..120 holds
        {100,
         {{"AllowedNudgeIntervalMin", dword(90)}, {"AllowedNudgeIntervalMax", dword(30)}},
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        settings.settings.intervalSeconds = c.setting;
        // No session runs here, so the interval must follow from the setting and the range alone:
        // 10 is raised to 30, 100 lowered to 60, and 45 already lies within 30..60.
        setPolicies(c.policies);
        EXPECT_EQ(engine.intervalSeconds(), c.interval);
    }
}

TEST_F(LumivoServicePolicyTest, TicksFollowANarrowedRange) {
    settings.settings.intervalSeconds = 10;
    engine.turnOn(0);
    // The tick set for 10 s is not moved by the new range. It fires, and the 60 s period runs from
    // there: no nudge up to 60 s, then one at 70 s.
    setPolicies({{"AllowedNudgeIntervalMin", dword(60)}});
    timers.advance(10s);  // the tick already due, then the new period
    const int jiggles = awake.count("jiggle");
    timers.advance(50s);
    EXPECT_EQ(awake.count("jiggle"), jiggles);
    timers.advance(10s);
    EXPECT_EQ(awake.count("jiggle"), jiggles + 1);
}

}  // namespace
}  // namespace lumivo::testing
