/*
 * Checks how pageModelOf() works out what the page shows from the text lines, the user's settings
 * and the policies in force. Each test runs through a set of cases and compares the model's fields
 * with the expected ones, leaving inputs it does not care about at their defaults. Policies are
 * written as registry values and go through the real policy reader, so a case depends on the
 * reader accepting them.
 */
#include "core/page/page_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/policy/policy_reader.h"

namespace lumivo {
namespace {

RawPolicyValue dword(std::uint32_t value) { return {true, value, "REG_DWORD"}; }

// Only the policies are kept and the reader's problems are dropped: a value it rejects would show
// as no policy, not as an error, so cases must use names and numbers it accepts.
EffectivePolicies machinePolicies(const RawPolicyValues& values) {
    return readEffectivePolicies(values, {}).policies;
}

TEST(PageModel, TheSessionDecidesTheLinesAndTheButton) {
    const struct {
        const char* status;
        bool on;
    } cases[] = {
        {"OFF", false},
        {"OFF - timer ended", false},
        {"OFF - locked", false},
        {"ON - Awake 00:00:01", true},
        {"ON - Awake 01:02:03 - auto-off 90m - schedule", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Only the status text differs between the cases, so the on flag has to be read from it,
        // whatever follows the leading ON or OFF.
        const PageModel model =
            pageModelOf({c.status, "Battery 80% (charging)", "NO TASK RUNNING"}, {}, {});
        EXPECT_EQ(model.status, c.status);
        EXPECT_EQ(model.on, c.on);
        // The power text is put in capitals, while the status is shown as it came.
        EXPECT_EQ(model.powerLine, "BATTERY 80% (CHARGING)");
        EXPECT_EQ(model.taskLine, "NO TASK RUNNING");
    }
}

// The organisation's choice, where it has one, over the user's.
TEST(PageModel, ThePowerLineSaysWhenTheDisplayMaySleep) {
    const struct {
        bool setting;
        RawPolicyValues policies;
        const char* powerLine;
    } cases[] = {
        {true, {}, "AC 100% - PLUGGED IN"},
        {false, {}, "AC 100% - PLUGGED IN - DISPLAY MAY SLEEP"},
        {true, {{"KeepDisplayOn", dword(0)}}, "AC 100% - PLUGGED IN - DISPLAY MAY SLEEP"},
        {false, {{"KeepDisplayOn", dword(1)}}, "AC 100% - PLUGGED IN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.powerLine);
        // The note about sleep follows the outcome, not the setting: on with policy 0 adds it, off
        // with policy 1 does not.
        const PageModel model =
            pageModelOf({"OFF", "AC 100% - plugged in", ""}, {.keepDisplayOn = c.setting},
                        machinePolicies(c.policies));
        EXPECT_EQ(model.powerLine, c.powerLine);
    }
}

TEST(PageModel, PoliciesLockNarrowAndBoundTheirControls) {
    struct Case {
        const char* name;
        RawPolicyValues policies;
        bool userStartsWithWindows;
        // In these expected values, true marks a control the organisation has fixed; false with a
        // note marks one still open within the bounds the note gives. An empty one is not managed
        // at all.
        ManagedControl nudge, autoOff, startWithWindows;
        bool startWithWindowsValue;
    };
    const std::string managed(kManagedNoteText);
    const std::vector<Case> cases = {
        {"no policy", {}, true, {}, {}, {}, true},
        {"cursor nudge off",
         {{"DisableCursorNudge", dword(1)}},
         false,
         {true, managed},
         {},
         {},
         false},
        {"nudge range narrowed",
         {{"AllowedNudgeIntervalMin", dword(30)}, {"AllowedNudgeIntervalMax", dword(60)}},
         false,
         {false, managed + ": 30-60 s"},
         {},
         {},
         false},
        {"session limit",
         {{"MaxSessionMinutes", dword(120)}},
         false,
         {},
         {false, managed + ": at most 120 min"},
         {},
         false},
        {"start with Windows forced on",
         {{"StartWithWindows", dword(1)}},
         false,
         {},
         {},
         {true, managed},
         true},
        {"start with Windows forced off",
         {{"StartWithWindows", dword(0)}},
         true,
         {},
         {},
         {true, managed},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings settings;
        // The two forced cases give the user the opposite value, so the expected one can only have
        // come from the policy.
        settings.startWithWindows = c.userStartsWithWindows;
        const PageModel model = pageModelOf({"OFF", "", ""}, settings, machinePolicies(c.policies));
        // All three controls are compared in every case, so a policy that marks a control other
        // than its own fails here.
        EXPECT_EQ(model.nudge, c.nudge);
        EXPECT_EQ(model.autoOff, c.autoOff);
        EXPECT_EQ(model.startWithWindows, c.startWithWindows);
        EXPECT_EQ(model.startWithWindowsValue, c.startWithWindowsValue);
    }
}

TEST(PageModel, TheBatteryPercentageIsOnlyForBatteryAutoOff) {
    for (const bool enabled : {false, true}) {
        AppSettings settings;
        settings.batteryAutoOffEnabled = enabled;
        const PageModel model = pageModelOf({"OFF", "", ""}, settings, {});
        EXPECT_EQ(model.batteryAutoOff, enabled);
        EXPECT_EQ(model.batteryPercentEnabled, enabled);
    }
}

TEST(PageModel, TheSoundControlsFollowTheTimerSoundAndTheSoundFile) {
    // Clearing needs a file; testing needs either the timer sound or a file, which is why the
    // third case can still test with the timer sound off. The label turns to STOP while a sound
    // plays.
    const struct {
        const char* name;
        bool soundEnabled;
        const char* soundFile;
        bool playing;
        bool clearEnabled, testEnabled;
        const char* testLabel;
    } cases[] = {
        {"silent", false, "", false, false, false, "TEST"},
        {"the beep", true, "", false, false, true, "TEST"},
        {"a file, timer sound off", false, "C:\\song.mp3", false, true, true, "TEST"},
        {"a file playing", true, "C:\\song.mp3", true, true, true, "STOP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings settings;
        settings.soundEnabled = c.soundEnabled;
        settings.customSoundPath = c.soundFile;
        PageInputs inputs{"OFF", "", ""};
        inputs.soundPlaying = c.playing;
        const PageModel model = pageModelOf(inputs, settings, {});
        EXPECT_EQ(model.timerSound, c.soundEnabled);
        EXPECT_EQ(model.soundFile, c.soundFile);
        EXPECT_EQ(model.clearSoundEnabled, c.clearEnabled);
        EXPECT_EQ(model.testSoundEnabled, c.testEnabled);
        EXPECT_EQ(model.testSoundLabel, c.testLabel);
    }
}

TEST(PageModel, AnUpdateIsOfferedUnlessTheOrganisationUpdates) {
    const struct {
        bool available;
        RawPolicyValues policies;
        bool offered;
    } cases[] = {
        {false, {}, false},
        {true, {}, true},
        {true, {{"DisableUpdates", dword(1)}}, false},
    };
    // A waiting update is not enough: the last case has one, but DisableUpdates at 1 keeps it from
    // being offered.
    for (const auto& c : cases) {
        PageInputs inputs{"OFF", "", ""};
        inputs.updateAvailable = c.available;
        EXPECT_EQ(pageModelOf(inputs, {}, machinePolicies(c.policies)).updateOffered, c.offered);
    }
}

}  // namespace
}  // namespace lumivo
