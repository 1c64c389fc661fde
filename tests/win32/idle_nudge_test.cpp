// "Nudge only when idle" against the system's own input clock: real key presses injected here
// keep the engine's nudges back until Windows has seen no input for most of an interval.
#include <gtest/gtest.h>

#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"
#include "support/recording_awake.h"
#include "win32/message_pump.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpUntil;

constexpr int kIntervalSeconds = 5;
// The engine's margin: input less than an interval less a second ago is the user's.
constexpr std::uint32_t kFreshForMs = (kIntervalSeconds - 1) * 1000;

// A press and release of Shift, as a keyboard sends it.
bool pressShift() {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_SHIFT;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, keys, sizeof(INPUT)) == 2;
}

class IdleNudgeTest : public ::testing::Test {
protected:
    IdleNudgeTest() {
        settings.settings.nudgeOnlyWhenIdle = true;
        settings.settings.intervalSeconds = kIntervalSeconds;
    }
    ~IdleNudgeTest() override { engine.turnOff({.silent = true}); }

    std::uint32_t sinceInput() { return awake.millisecondsSinceLastInput().value_or(0); }

    // The user types: once Windows has the key, its input clock is fresh.
    void userTypes() {
        ASSERT_TRUE(pressShift());
        ASSERT_TRUE(pumpUntil([&] { return sinceInput() < 1000; })) << "the key was not seen";
    }

    SettingsService settings;
    ManualClock clock;
    ManualScheduler timers{clock};
    RecordingAwake awake;
    LumivoService engine{settings, clock, timers, awake};
};

TEST_F(IdleNudgeTest, NudgesWaitWhileInputIsFreshAndComeOnceItIsNot) {
    ASSERT_TRUE(awake.millisecondsSinceLastInput()) << "GetLastInputInfo answers";

    userTypes();
    engine.turnOn(0);
    EXPECT_EQ(awake.nudges, 0) << "no nudge under the user's hands at the start";

    for (int tick = 0; tick < 3; ++tick) {
        userTypes();
        timers.advance(std::chrono::seconds(kIntervalSeconds));
        EXPECT_EQ(awake.nudges, 0) << "tick " << tick;
    }
    EXPECT_TRUE(engine.isOn());

    // The user stops; the wait ends once Windows' own clock says so.
    ASSERT_TRUE(pumpUntil([&] { return sinceInput() >= kFreshForMs; }));
    timers.advance(std::chrono::seconds(kIntervalSeconds));
    EXPECT_EQ(awake.nudges, 1);
    EXPECT_LT(sinceInput(), kFreshForMs) << "the nudge itself is input Windows sees";
}

TEST_F(IdleNudgeTest, OffByDefaultTheUserIsNudgedAsAlways) {
    settings.settings.nudgeOnlyWhenIdle = false;
    userTypes();
    engine.turnOn(0);
    userTypes();
    timers.advance(std::chrono::seconds(kIntervalSeconds));
    EXPECT_EQ(awake.nudges, 2);
}

}  // namespace
}  // namespace lumivo::testing
