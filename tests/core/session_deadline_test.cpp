// Sessions that end on their own terms: at an exact wall-clock deadline ("--until 17:30"), or
// together with something attached to them (the wait on the process a session lasts for).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/services/lumivo_service.h"
#include "support/engine_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

class SessionDeadlineTest : public EngineFixture {};

TEST_F(SessionDeadlineTest, EndsAtTheDeadlineItselfNotAtTheNextTick) {
    // With a 60-second interval the deadline at 30:30 falls between two ticks. An engine that
    // looked at the clock only on ticks would end the session at 31:00.
    settingsRecord().intervalSeconds = 60;
    const TimePoint deadline = clock.now() + 30min + 30s;
    engine.turnOnUntil(deadline, {.source = SessionSource::commandLine});
    EXPECT_EQ(lastStatus(), "ON - Awake 00:00:00 - auto-off 31m") << "minutes left, rounded up";
    EXPECT_EQ(engine.autoOffAt(), deadline);
    EXPECT_EQ(engine.origin().source, SessionSource::commandLine);

    // Stops one second short, at 30:29; the next step lands exactly on 30:30.
    timers.advance(30min + 29s);
    EXPECT_TRUE(engine.isOn());
    timers.advance(1s);
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(clock.now(), deadline);
    EXPECT_EQ(lastStatus(), "OFF - timer ended");
    EXPECT_EQ(sessionsEnded, 1);
    // Neither the tick nor the deadline may leave a timer running after the end.
    EXPECT_EQ(timers.activeTimers(), 0u);
}

TEST_F(SessionDeadlineTest, DeadlinesAnyDistanceAwayEndOnceAndOnTime) {
    // Minutes are rounded up and never shown below 1: 20 s gives 1m, exactly 1 min stays 1m, 23 h
    // 59 min is 23 * 60 + 59 = 1439m.
    const struct {
        std::chrono::system_clock::duration left;
        const char* status;
    } cases[] = {
        {20s, "ON - Awake 00:00:00 - auto-off 1m"},
        {1min, "ON - Awake 00:00:00 - auto-off 1m"},
        {23h + 59min, "ON - Awake 00:00:00 - auto-off 1439m"},
        {30h, "ON - Awake 00:00:00 - auto-off 1800m"},  // longer than one scheduler wait
        {-5s, "ON - Awake 00:00:00 - auto-off 1m"},     // already passed: ends at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // All cases share one engine, so the count and the status list start afresh for each.
        sessionsEnded = 0;
        statuses.clear();
        engine.turnOnUntil(clock.now() + c.left);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.front(), c.status);
        if (c.left > 0s) {
            // One millisecond before the deadline the session must still run; the 1 ms below then
            // reaches it exactly. A deadline already passed skips this check.
            timers.advance(c.left - 1ms);
            EXPECT_TRUE(engine.isOn());
        }
        timers.advance(1ms);
        EXPECT_FALSE(engine.isOn());
        EXPECT_EQ(lastStatus(), "OFF - timer ended");
        EXPECT_EQ(sessionsEnded, 1);
    }
}

TEST_F(SessionDeadlineTest, TurningOffFirstLeavesNoDeadlineBehind) {
    engine.turnOnUntil(clock.now() + 10min);
    engine.turnOff();
    EXPECT_EQ(timers.activeTimers(), 0u);
    engine.turnOn(0);
    // Twice the old 10-minute span, so a leftover deadline would have fired by now.
    timers.advance(20min);
    EXPECT_TRUE(engine.isOn()) << "the old deadline must not end the next session";
    EXPECT_EQ(sessionsEnded, 1);
}

// Counts how many of its kind are alive.
class Attachment final : public SessionAttachment {
public:
    // Keeps a reference to the caller's counter, which must therefore outlive the attachment.
    explicit Attachment(int& alive) : _alive(alive) { ++_alive; }
    ~Attachment() override { --_alive; }

private:
    int& _alive;
};

TEST_F(SessionDeadlineTest, AnAttachmentGoesWithItsSessionHoweverItEnds) {
    using End = std::function<void(LumivoService&, ManualScheduler&)>;
    const struct {
        const char* how;
        End end;
    } cases[] = {
        {"turned off", [](LumivoService& e, ManualScheduler&) { e.turnOff(); }},
        {"toggled", [](LumivoService& e, ManualScheduler&) { e.toggle(0); }},
        {"quit", [](LumivoService& e, ManualScheduler&) { e.turnOff({.silent = true}); }},
        {"replaced", [](LumivoService& e, ManualScheduler&) { e.turnOn(30); }},
        {"auto-off", [](LumivoService&, ManualScheduler& t) { t.advance(31min); }},
        {"deadline", [](LumivoService&, ManualScheduler& t) { t.advance(45min); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        int alive = 0;
        // Only this case starts with a wall-clock deadline, 40 minutes away and passed by the
        // 45-minute advance. The others use a 30-minute auto-off, which the 31-minute advance
        // passes.
        if (std::string(c.how) == "deadline") {
            engine.turnOnUntil(clock.now() + 40min);
        } else {
            engine.turnOn(30);
        }
        engine.attachToSession(std::make_unique<Attachment>(alive));
        EXPECT_EQ(alive, 1);
        c.end(engine, timers);
        EXPECT_EQ(alive, 0);
        // The "replaced" case leaves its new session running; it is ended here so the next case
        // starts from off.
        engine.turnOff({.silent = true});
    }
}

TEST_F(SessionDeadlineTest, AnAttachmentWithoutASessionIsLetGoAtOnce) {
    int alive = 0;
    // The engine is off, so there is no session to hold the attachment and it is destroyed within
    // the call.
    engine.attachToSession(std::make_unique<Attachment>(alive));
    EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace lumivo::testing
