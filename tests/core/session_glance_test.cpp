/*
 * Checks the texts and state that sessionGlanceOf derives from an engine: tooltip, notice,
 * GlanceState and the moment the text changes next. Each test drives the fixture's engine by
 * turning it on or off or by locking it, moves time through the timers or the clock alone, and
 * takes a fresh glance, since a glance is a snapshot. Besides the engine, a glance takes the last
 * announced status, where the reason for an ended session is found, and a calendar pinned to UTC,
 * so that a time of day reads the same on whatever machine runs the tests.
 */
#include "core/session/session_glance.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/i18n/locale_formats.h"
#include "core/services/lumivo_service.h"
#include "support/engine_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The wall clock of a machine set to UTC, whatever this one is set to.
class UtcCalendar final : public LocalCalendar {
public:
    // Flooring drops the fraction of a second, which local_seconds cannot hold. The count since
    // the epoch is then reused as it is, because UTC has no offset to add.
    local_seconds toLocal(TimePoint t) const override {
        return local_seconds{floor<seconds>(t).time_since_epoch()};
    }
    // Whole seconds convert to a TimePoint without loss, so toLocal gives back exactly what went
    // in here.
    TimePoint toInstant(local_seconds t) const override { return TimePoint{t.time_since_epoch()}; }
};

class SessionGlanceTest : public EngineFixture {
protected:
    SessionGlance glance() const { return sessionGlanceOf(engine, lastStatusOr("OFF"), calendar); }
    // The fallback covers a list that is still empty or was just cleared, where back() would be
    // undefined behaviour.
    std::string lastStatusOr(const char* none) const {
        return statuses.empty() ? none : statuses.back();
    }

    UtcCalendar calendar;
};

// The fixture's clock starts at 11:06:40 UTC.
TEST_F(SessionGlanceTest, SaysWhatHoldsTheSessionAndForHowLong) {
    // The source decides between onByRule and plain on: schedule, app and activity count as rules,
    // a command-line PID does not. The second field is the wording the glance shows, and activity
    // alone gets its kind put in front, as in "activity: network busy".
    const SessionOrigin schedule{SessionSource::schedule, "schedule until 17:00", " - schedule"};
    const SessionOrigin app{SessionSource::app, "while obs64.exe runs", " - obs64.exe"};
    const SessionOrigin activity{SessionSource::activity, "network busy", " - activity"};
    const SessionOrigin pid{SessionSource::commandLine, "while PID 4242 runs", ""};
    const struct {
        const char* name;
        std::function<void(LumivoService&, ManualScheduler&)> act;
        GlanceState state;
        const char* tooltip;
        const char* notice;
    } cases[] = {
        {"never on", [](auto&, auto&) {}, GlanceState::off, "Lumivo - OFF", "Lumivo OFF"},
        {"turned off", [](auto& e, auto&) { e.turnOn(0), e.turnOff(); }, GlanceState::off,
         "Lumivo - OFF", "Lumivo OFF"},
        {"timer ended",
         [](auto& e, auto& t) {
             // The advance goes a minute past the deadline, so the timers themselves end the
             // session and announce the reason that the notice repeats.
             e.turnOn(1);
             t.advance(2min);
         },
         GlanceState::off, "Lumivo - OFF", "Lumivo OFF - timer ended"},
        {"until turned off", [](auto& e, auto&) { e.turnOn(0); }, GlanceState::on,
         "Lumivo - ON, until turned off", "Lumivo ON - until turned off"},
        {"timed, under way",
         [](auto& e, auto& t) {
             // 30 min less 5 min 10 s leaves 24 min 50 s, and a started minute counts in full: 25
             // min left.
             e.turnOn(30);
             t.advance(5min + 10s);
         },
         GlanceState::on, "Lumivo - ON, 25 min left", "Lumivo ON - 25 min left"},
        {"timed, last seconds",
         [](auto& e, auto& t) {
             // 20 s remain, which still reads as 1 min and not as 0.
             e.turnOn(1);
             t.advance(40s);
         },
         GlanceState::on, "Lumivo - ON, 1 min left", "Lumivo ON - 1 min left"},
        {"hours", [](auto& e, auto&) { e.turnOn(90); }, GlanceState::on,
         "Lumivo - ON, 1 h 30 min left", "Lumivo ON - 1 h 30 min left"},
        {"whole hours", [](auto& e, auto&) { e.turnOn(120); }, GlanceState::on,
         "Lumivo - ON, 2 h left", "Lumivo ON - 2 h left"},
        {"until a time of day",
         [](auto& e, auto&) { e.turnOnUntil(e.clock().now() + 6h + 23min + 20s); }, GlanceState::on,
         "Lumivo - ON, until 17:30", "Lumivo ON - until 17:30"},
        {"a watched process", [pid](auto& e, auto&) { e.turnOn(0, pid); }, GlanceState::on,
         "Lumivo - ON, while PID 4242 runs", "Lumivo ON - while PID 4242 runs"},
        {"schedule", [schedule](auto& e, auto&) { e.turnOn(0, schedule); }, GlanceState::onByRule,
         "Lumivo - ON, schedule until 17:00", "Lumivo ON - schedule until 17:00"},
        {"app", [app](auto& e, auto&) { e.turnOn(0, app); }, GlanceState::onByRule,
         "Lumivo - ON, while obs64.exe runs", "Lumivo ON - while obs64.exe runs"},
        {"activity", [activity](auto& e, auto&) { e.turnOn(0, activity); }, GlanceState::onByRule,
         "Lumivo - ON, activity: network busy", "Lumivo ON - activity: network busy"},
    };
    // Rows that advance the timers move the clock as well. Setting it back for each row keeps the
    // time-of-day row exact: 11:06:40 plus 6 h 23 min 20 s is 17:30:00.
    const TimePoint start = clock.now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the engine is turned off before the list is cleared, so no status
        // from the previous row or from this call reaches the glance. The "never on" row depends
        // on that to fall back to "OFF".
        engine.turnOff({.silent = true});
        statuses.clear();
        clock.set(start);
        c.act(engine, timers);
        const SessionGlance seen = glance();
        EXPECT_EQ(seen.state, c.state);
        EXPECT_EQ(seen.tooltip, c.tooltip);
        EXPECT_EQ(seen.notice, c.notice);
    }
}

// A time of day reads as the user's locale writes it, where the platform says how.
TEST_F(SessionGlanceTest, ATimeOfDayIsWrittenTheLocalesWay) {
    LocaleFormats twelveHours;
    // For 17:30 this gives 17 % 12 = 5 and then the minutes, so "5:30 PM".
    twelveHours.time = [](std::chrono::hh_mm_ss<std::chrono::minutes> clock) {
        return std::to_string(clock.hours().count() % 12) + ":" +
               std::to_string(clock.minutes().count()) + " PM";
    };
    useLocaleFormats(twelveHours);
    engine.turnOnUntil(engine.clock().now() + 6h + 23min + 20s);
    const SessionGlance seen = glance();
    // The formats apply beyond this engine, so the defaults are put back for later tests. The
    // glance is taken before that, while the twelve-hour format still holds.
    useLocaleFormats({});
    EXPECT_EQ(seen.tooltip, "Lumivo - ON, until 5:30 PM");
    EXPECT_EQ(seen.notice, "Lumivo ON - until 5:30 PM");
}

TEST_F(SessionGlanceTest, ACountdownSaysWhenItsTextChangesNext) {
    engine.turnOn(30);
    timers.advance(5min + 10s);
    const TimePoint started = *engine.sessionStart();
    // At 5 min 10 s the 24 min 50 s left read as 25. The text changes when exactly 24 min are
    // left, 6 min after the start, and not a whole minute from now.
    EXPECT_EQ(glance().changesAt, started + 6min) << "25 min left turns to 24 then";
    // 5 min 10 s plus 50 s lands exactly on the announced moment, and the new text must already be
    // there.
    timers.advance(50s);
    EXPECT_EQ(glance().tooltip, "Lumivo - ON, 24 min left");

    // Now 29 min have passed and exactly one is left, so no lower number follows.
    timers.advance(23min);
    EXPECT_EQ(glance().tooltip, "Lumivo - ON, 1 min left");
    EXPECT_EQ(glance().changesAt, std::nullopt) << "the last minute ends with the session";
    // Only the clock moves here, to 30 min 10 s after the start. The timers do not run, so the
    // engine still counts as on although its time is up.
    clock.advance(70s);  // past the deadline, before the tick that ends the session
    ASSERT_TRUE(engine.isOn());
    EXPECT_EQ(glance().changesAt, std::nullopt) << "never a time already gone";

    engine.turnOn(0);
    EXPECT_EQ(glance().changesAt, std::nullopt) << "nothing changes by itself";
    engine.turnOnUntil(engine.clock().now() + 1h);
    EXPECT_EQ(glance().changesAt, std::nullopt) << "a time of day stays the same";
}

TEST_F(SessionGlanceTest, ADisplayThatMaySleepAndAPausedLockReadDifferently) {
    settingsRecord().keepDisplayOn = false;
    engine.turnOn(0);
    EXPECT_EQ(glance().tooltip, "Lumivo - ON (display may sleep), until turned off");
    EXPECT_EQ(glance().notice, "Lumivo ON (display may sleep) - until turned off");

    settingsRecord().keepDisplayOn = true;
    // With "pause" a lock suspends the session instead of ending it: after the unlock the state is
    // on again without another turnOn.
    settingsRecord().lockBehavior = "pause";
    engine.onLocked();
    EXPECT_EQ(glance().state, GlanceState::paused);
    EXPECT_EQ(glance().tooltip, "Lumivo - ON, paused while locked");
    engine.onUnlocked();
    EXPECT_EQ(glance().state, GlanceState::on);
}

TEST_F(SessionGlanceTest, AProgramsNameNeverOverrunsTheTooltip) {
    const std::string name(300, 'x');
    engine.turnOn(0, {SessionSource::app, "while " + name + ".exe runs", ""});
    const SessionGlance seen = glance();
    EXPECT_LE(seen.tooltip.size(), kTooltipLength);
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(seen.tooltip.rfind("Lumivo - ON, while xxx", 0), 0u);
    // The dots count towards kTooltipLength: the text is cut far enough that they still fit.
    EXPECT_EQ(seen.tooltip.substr(seen.tooltip.size() - 3), "...");
}

}  // namespace
}  // namespace lumivo::testing
