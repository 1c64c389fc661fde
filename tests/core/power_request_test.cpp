// The power request that tells Windows why the PC stays awake: held for exactly as long as a
// session runs, with a reason that names the session.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "support/engine_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// The local time of day (or date and time) a reader of `powercfg /requests` expects.
std::string localText(TimePoint at, const char* format) {
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm tm{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order, so the calls cannot be merged into
    // one.
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // The longest format used here, "%Y-%m-%d %H:%M", gives 16 characters plus the terminator. A
    // format whose text outgrows the buffer makes strftime return 0 and leaves the contents
    // unspecified.
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

class PowerRequestTest : public EngineFixture {};

TEST_F(PowerRequestTest, ReasonNamesEachKindOfSession) {
    const SessionOrigin forPid{.source = SessionSource::commandLine,
                               .reason = "while PID 4242 runs"};
    const struct {
        const char* name;
        std::int64_t minutes;
        SessionOrigin origin;
        // A function rather than a string, because the expected end time depends on the start,
        // which is known only once the loop has advanced the clock.
        std::function<std::string(TimePoint)> reason;
    } cases[] = {
        {"until off", 0, {}, [](TimePoint) { return std::string("Lumivo: until turned off"); }},
        {"timed",
         30,
         {},
         [](TimePoint start) { return "Lumivo: until " + localText(start + 30min, "%H:%M"); }},
        {"timed, almost a day",
         23 * 60 + 59,
         {},
         [](TimePoint start) {
             // 1439 minutes is one short of a day, so the time alone still names one moment.
             return "Lumivo: until " + localText(start + 23h + 59min, "%H:%M");
         }},
        {"timed, days",
         3 * 24 * 60,
         {},
         [](TimePoint start) {
             // Past a day the same time of day comes round again before the end, so the expected
             // text carries the date as well.
             return "Lumivo: until " + localText(start + 72h, "%Y-%m-%d %H:%M");
         }},
        {"while a process runs", 0, forPid,
         [](TimePoint) { return std::string("Lumivo: while PID 4242 runs"); }},
        {"the origin's reason wins over a deadline", 30, forPid,
         [](TimePoint) { return std::string("Lumivo: while PID 4242 runs"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(17min + 40s);  // seconds in the start must not round the end time up
        // Read before turnOn so that the expected end is counted from the moment the session
        // starts. Nothing turns the session off between rows, so from the second row on turnOn
        // acts on a running session and the held reason must still follow the new one.
        const TimePoint start = clock.now();
        engine.turnOn(c.minutes, c.origin);
        EXPECT_EQ(awake.heldRequest, c.reason(start));
    }
}

TEST_F(PowerRequestTest, TicksKeepTheOneRequestOfTheSession) {
    engine.turnOn(0);
    // The start itself may add entries, so the count after turnOn is the baseline and an hour of
    // ticks must leave it unchanged.
    const auto setSoFar = awake.requests.size();
    timers.advance(1h);
    EXPECT_EQ(awake.requests.size(), setSoFar);
    EXPECT_EQ(awake.heldRequest, "Lumivo: until turned off");
}

TEST_F(PowerRequestTest, ASwitchReplacesTheRequest) {
    engine.turnOn(0);
    // Drops the entries of the first start, leaving just what the switch adds.
    awake.requests.clear();
    engine.turnOn(0, {.source = SessionSource::app, .reason = "while obs64.exe runs"});
    // The order matters: the old request is cleared (nullopt) before the new one is set, so the
    // two are not held together.
    EXPECT_EQ(awake.requests, (std::vector<std::optional<std::string>>{
                                  std::nullopt, "Lumivo: while obs64.exe runs"}));
}

TEST_F(PowerRequestTest, EveryEndOfASessionClearsTheRequest) {
    const struct {
        const char* path;
        std::function<void()> end;
        // A null status means the end must report nothing at all.
        const char* status;
    } cases[] = {
        {"turn off", [&] { engine.turnOff(); }, "OFF"},
        {"toggle", [&] { engine.toggle(0); }, "OFF"},
        {"quit or sign-out", [&] { engine.turnOff({.silent = true}); }, nullptr},
        {"timer ended", [&] { timers.advance(31min); }, "OFF - timer ended"},
        {"battery low",
         [&] {
             // These change while the session runs, so a later tick has to notice them. Twenty
             // seconds is far short of the 30 minutes, so the deadline cannot be what ends this
             // session.
             settingsRecord().batteryAutoOffEnabled = true;
             awake.power = PowerInfo{5, false, "Battery 5%"};
             timers.advance(20s);
         },
         "OFF - battery low"},
        {"error on a tick",
         [&] {
             awake.failJiggle = true;
             timers.advance(20s);
         },
         "OFF - error"},
        {"lock that ends sessions",
         [&] {
             settingsRecord().lockBehavior = "end";
             engine.onLocked();
         },
         "OFF - locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Puts back what earlier rows changed. Without it the battery row's 5% and enabled
        // auto-off would still be in force in the next row, whose session could then end for the
        // wrong reason.
        engine.onUnlocked();
        settingsRecord() = AppSettings{};
        awake.failJiggle = false;
        awake.power = PowerInfo{std::nullopt, true, "Desktop / no battery"};
        engine.turnOn(30);
        // Stops the test here if nothing is held, since the check after the end would then pass
        // without proving anything.
        ASSERT_TRUE(awake.heldRequest);
        // Forgets the statuses of the start, so that the silent row can demand an empty list.
        statuses.clear();

        c.end();

        EXPECT_FALSE(engine.isOn());
        EXPECT_EQ(awake.heldRequest, std::nullopt);
        EXPECT_EQ(awake.calls.back(), "release") << "the execution state goes with it";
        if (c.status) {
            EXPECT_EQ(lastStatus(), c.status);
        } else {
            EXPECT_TRUE(statuses.empty());
        }
    }
}

TEST_F(PowerRequestTest, AStartThatFailsHoldsNothing) {
    // Set before turnOn so that the failure falls within the start, when part of the session may
    // already be set up.
    awake.failSetLumivo = true;
    engine.turnOn(30);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - error");
    EXPECT_EQ(awake.heldRequest, std::nullopt);
    EXPECT_EQ(timers.activeTimers(), 0u) << "no tick is left to run for a session that is not";
}

}  // namespace
}  // namespace lumivo::testing
