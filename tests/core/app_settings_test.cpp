/*
 * Feeds JSON text to AppSettings::fromJson and compares the whole result with an expected
 * AppSettings, so a field that changes by accident fails a case just as a wrong one does. Two
 * kinds of key are told apart: some, such as interval_seconds, make the whole object unreadable
 * when their type is wrong, while those added later fall back to their own default and leave the
 * rest alone. The table-driven suites cover these two behaviours, and single tests cover deep
 * nesting, NaN and day names. A round trip through toJson fixes the names and the order of the
 * keys as they are saved.
 */
#include "core/services/app_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "core/services/json_values.h"

namespace lumivo {
namespace {

using nlohmann::ordered_json;
// The two ends of the range that fromJson clamps to: the tables expect exactly these values both
// for the bounds themselves and for numbers beyond them.
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();

// One input and the complete settings it must give. Fields not named in the designated initializer
// keep the defaults of AppSettings, so `{}` means "all defaults" and a case lists just what
// differs from them.
struct ReadableCase {
    const char* json;
    AppSettings expected;
};

// Input that must be accepted. A missing key, an unknown key and a null all leave the defaults in
// place, which lets files with fewer or more keys than this program knows still be read.
class ReadableSettings : public ::testing::TestWithParam<ReadableCase> {};

TEST_P(ReadableSettings, GiveTheseFields) {
    EXPECT_EQ(AppSettings::fromJson(ordered_json::parse(GetParam().json)), GetParam().expected)
        << GetParam().json;
}

// Cutting towards zero shows in the negative case: -2.5 gives -2, where rounding down would give
// -3. The value -5 is kept although it makes no sense as an interval, so code that uses these
// numbers cannot rely on fromJson for their range. 18446744073709551615 is the largest unsigned
// 64-bit number; converted without a check it would wrap to -1, but it has to become kInt64Max.
// Text keys are not checked against a list of choices here: a theme_mode of 7.5 is read as the
// text "7.5".
INSTANTIATE_TEST_SUITE_P(
    AppSettings, ReadableSettings,
    ::testing::Values(
        ReadableCase{R"({})", {}},
        ReadableCase{R"({"future_key": 1, "task_minutes": 40})", {.taskMinutes = 40}},
        // Integers: the integer part, towards zero; no range checks.
        ReadableCase{R"({"interval_seconds": 7.9})", {.intervalSeconds = 7}},
        ReadableCase{R"({"interval_seconds": -2.5})", {.intervalSeconds = -2}},
        ReadableCase{R"({"interval_seconds": -5, "battery_threshold_percent": 0})",
                     {.intervalSeconds = -5, .batteryThresholdPercent = 0}},
        ReadableCase{R"({"interval_seconds": null, "timed_minutes": null})", {}},
        ReadableCase{R"({"timed_minutes": -0.0, "task_minutes": -0})",
                     {.timedMinutes = 0, .taskMinutes = 0}},
        ReadableCase{
            R"({"timed_minutes": 9223372036854775807, "task_minutes": -9223372036854775808})",
            {.timedMinutes = kInt64Max, .taskMinutes = kInt64Min}},
        // Beyond the 64-bit range: the nearest bound.
        ReadableCase{R"({"timed_minutes": 18446744073709551615})", {.timedMinutes = kInt64Max}},
        ReadableCase{R"({"timed_minutes": 9.3e18, "task_minutes": -9.3e18})",
                     {.timedMinutes = kInt64Max, .taskMinutes = kInt64Min}},
        ReadableCase{R"({"timed_minutes": 1e300, "task_minutes": -1e300})",
                     {.timedMinutes = kInt64Max, .taskMinutes = kInt64Min}},
        // Booleans.
        ReadableCase{R"({"hotkey_enabled": false, "onboarding_seen": true})",
                     {.hotkeyEnabled = false, .onboardingSeen = true}},
        ReadableCase{R"({"hotkey_enabled": null, "sound_enabled": null})", {}},
        ReadableCase{R"({"pomodoro_enabled": true})", {.pomodoroEnabled = true}},
        // Text: a string as it is, anything else in its JSON text form.
        ReadableCase{R"({"custom_sound_path": "C:\\Users\\Zoë\\ding.mp3"})",
                     {.customSoundPath = "C:\\Users\\Zo\xc3\xab\\ding.mp3"}},
        ReadableCase{R"({"custom_sound_path": 5})", {.customSoundPath = "5"}},
        ReadableCase{R"({"custom_sound_path": true, "theme_mode": 7.5})",
                     {.customSoundPath = "true", .themeMode = "7.5"}},
        ReadableCase{R"({"ui_density": [1, "a"], "theme_mode": {"b": null}})",
                     {.themeMode = R"({"b":null})", .uiDensity = R"([1,"a"])"}},
        ReadableCase{R"({"custom_sound_path": null, "theme_mode": null})", {}},
        ReadableCase{R"({"theme_mode": "light", "ui_density": ""})",
                     {.themeMode = "light", .uiDensity = ""}}));

// Input that must be refused with UnreadableJson, so the caller gets no half-read settings. The
// parameter is the bare JSON text, since there is no result to compare.
class UnreadableSettings : public ::testing::TestWithParam<const char*> {};

// Parsing runs inside the expectation too, but a syntax error there would throw the JSON library's
// own exception type and fail the test. The refusal therefore has to come from fromJson.
TEST_P(UnreadableSettings, AreRefusedAsAWhole) {
    EXPECT_THROW(AppSettings::fromJson(ordered_json::parse(GetParam())), UnreadableJson)
        << GetParam();
}

// The first four are valid JSON but not objects. The others give one of the strict keys a wrong
// type, and nothing is converted: the text "30" is no number, and neither 0 nor "true" is a
// boolean. In the case with task_minutes 40 the good value beside the bad one is given up as well.
INSTANTIATE_TEST_SUITE_P(AppSettings, UnreadableSettings,
                         ::testing::Values("null", "[]", "5", R"("settings")",
                                           R"({"interval_seconds": "30"})",
                                           R"({"interval_seconds": true, "task_minutes": 40})",
                                           R"({"timed_minutes": [1]})", R"({"task_minutes": {}})",
                                           R"({"hotkey_enabled": 0})",
                                           R"({"hotkey_enabled": "true"})",
                                           R"({"pomodoro_enabled": []})"));

// A text form is written recursively, one level at a time: a value nested deeper than any real
// setting is refused instead of exhausting the stack.
TEST(AppSettings, DeeplyNestedTextFormIsUnreadable) {
    // Builds an object whose custom_sound_path is `depth` arrays inside each other; a depth of 3
    // gives [[[]]].
    const auto nested = [](int depth) {
        return ordered_json::parse(R"({"custom_sound_path": )" + std::string(depth, '[') +
                                   std::string(depth, ']') + "}");
    };
    // Modest nesting must still work, so that the limit does not refuse values that the text form
    // can hold.
    EXPECT_EQ(AppSettings::fromJson(nested(3)).customSoundPath, "[[[]]]");
    // The refusal must come as an exception, because a stack that overflows ends the whole test
    // program and cannot be caught.
    EXPECT_THROW(AppSettings::fromJson(nested(100000)), UnreadableJson);
}

TEST(AppSettings, ANaNHasNoIntegerPart) {
    // JSON text has no way to write NaN, so the object is built directly instead of being parsed.
    // Unlike 1e300, which has a nearest bound to go to, NaN has no order among the numbers, so
    // clamping cannot give it a value and it is refused.
    ordered_json object = {{"interval_seconds", std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_THROW(AppSettings::fromJson(object), UnreadableJson);
}

// A field that one direction forgets would come back as its default, so the values here are meant
// to differ from the defaults. A new setting needs a value in `changed` and its key in the
// expected text; `language` is the one key in that text whose field is left unset here.
TEST(AppSettings, ToJsonWritesEveryFieldAndReadsBackTheSame) {
    const AppSettings changed{
        .intervalSeconds = 45,
        .timedMinutes = 90,
        .startWithWindows = true,
        .hotkeyEnabled = false,
        .soundEnabled = false,
        .taskMinutes = 50,
        .customSoundPath = "D:\\Klänge\\gong.wav",
        .onboardingSeen = true,
        .batteryAutoOffEnabled = true,
        .batteryThresholdPercent = 30,
        .stillOnReminderHours = 0,
        .pomodoroEnabled = true,
        .pomodoroFocusMinutes = 50,
        .pomodoroBreakMinutes = 10,
        .themeMode = "light",
        .uiDensity = "comfortable",
        .lockBehavior = "pause",
        .nudgeOnlyWhenIdle = true,
        .startHidden = true,
        .rules = {.scheduleEnabled = true,
                  .scheduleDays = {"sat", "sun"},
                  .scheduleFrom = "22:00",
                  .scheduleTo = "06:30",
                  .appsEnabled = true,
                  .apps = {"obs64.exe", "Ünïcode.exe"},
                  .activityEnabled = true,
                  .networkKilobytesPerSecond = 250,
                  .cpuPercent = 0,
                  .quietMinutes = 10,
                  .onlyOnAc = true},
        .hiddenReminders = false,
        .keepDisplayOn = false,
        .showChangeNotice = false,
        .lidCloseBehavior = "keep_running_on_ac",
    };
    // toJson returns ordered_json, which keeps keys in the order they were inserted, so comparing
    // the dumped text also checks that order. The nested `rules` are written flat among the other
    // keys, and the names do not always follow the members: networkKilobytesPerSecond is saved as
    // rule_activity_network_kbps. Renaming a key here would make settings that are already saved
    // lose that value on reading.
    const ordered_json json = changed.toJson();
    EXPECT_EQ(json.dump(),
              R"({"interval_seconds":45,"timed_minutes":90,"start_with_windows":true,)"
              R"("hotkey_enabled":false,"sound_enabled":false,"task_minutes":50,)"
              R"("custom_sound_path":"D:\\Klänge\\gong.wav","onboarding_seen":true,)"
              R"("battery_auto_off_enabled":true,"battery_threshold_percent":30,)"
              R"("still_on_reminder_hours":0,"pomodoro_enabled":true,)"
              R"("pomodoro_focus_minutes":50,"pomodoro_break_minutes":10,"theme_mode":"light",)"
              R"("ui_density":"comfortable","lock_behavior":"pause","nudge_only_when_idle":true,)"
              R"("start_hidden":true,"rule_schedule_enabled":true,)"
              R"("rule_schedule_days":["sat","sun"],"rule_schedule_from":"22:00",)"
              R"("rule_schedule_to":"06:30","rule_apps_enabled":true,)"
              R"("rule_apps":["obs64.exe","Ünïcode.exe"],"rule_activity_enabled":true,)"
              R"("rule_activity_network_kbps":250,"rule_activity_cpu_percent":0,)"
              R"("rule_activity_quiet_minutes":10,"rules_only_on_ac":true,)"
              R"("hidden_reminders":false,"keep_display_on":false,"show_change_notice":false,)"
              R"("lid_close_behavior":"keep_running_on_ac","language":""})");
    // Reading back also proves that each value written passes the checks for the later keys, such
    // as the period from 22:00 to 06:30 that runs past midnight; a value those checks refused
    // would silently turn into its default.
    EXPECT_EQ(AppSettings::fromJson(json), changed);
}

// A later key that cannot be used costs only itself: the first sixteen and the other later keys
// are read as usual.
class AddedSettingsKeys : public ::testing::TestWithParam<ReadableCase> {};

// Same comparison as for the readable settings, but here the input holds bad values and must still
// not throw.
TEST_P(AddedSettingsKeys, FallBackOneByOne) {
    EXPECT_EQ(AppSettings::fromJson(ordered_json::parse(GetParam().json)), GetParam().expected)
        << GetParam().json;
}

// The choices are matched exactly, so "PAUSE" is not "pause" and takes the default. Numbers are
// still cut to their integer part (12.7 gives 12), but here the range counts: -3 for the network
// and 150 for the processor fall back, unlike the -5 that interval_seconds keeps. The two lists
// differ: ["mon", "xyz"] keeps "mon", while one entry that is no text, as in ["a.exe", 5], costs
// the whole rule_apps list. An empty list of days is a valid value and not a missing one, which is
// why that case spells out `.scheduleDays = {}`.
INSTANTIATE_TEST_SUITE_P(
    AppSettings, AddedSettingsKeys,
    ::testing::Values(
        ReadableCase{R"({"lock_behavior": "end", "start_hidden": true})",
                     {.lockBehavior = "end", .startHidden = true}},
        ReadableCase{R"({"lock_behavior": "sleep", "task_minutes": 40, "start_hidden": true})",
                     {.taskMinutes = 40, .startHidden = true}},
        ReadableCase{R"({"lock_behavior": "PAUSE", "nudge_only_when_idle": true})",
                     {.nudgeOnlyWhenIdle = true}},
        ReadableCase{R"({"lock_behavior": 1, "nudge_only_when_idle": "yes", "start_hidden": 0,)"
                     R"( "interval_seconds": 30})",
                     {.intervalSeconds = 30}},
        ReadableCase{R"({"lock_behavior": null, "nudge_only_when_idle": null})", {}},
        ReadableCase{R"({"hidden_reminders": false})", {.hiddenReminders = false}},
        ReadableCase{R"({"hidden_reminders": "no", "start_hidden": true})",
                     {.startHidden = true}},
        ReadableCase{R"({"keep_display_on": false, "show_change_notice": 0})",
                     {.keepDisplayOn = false}},
        ReadableCase{R"({"keep_display_on": "off", "show_change_notice": false})",
                     {.showChangeNotice = false}},
        ReadableCase{R"({"lock_behavior": [[["pause"]]], "start_hidden": true})",
                     {.startHidden = true}},
        ReadableCase{R"({"lid_close_behavior": "end"})", {.lidCloseBehavior = "end"}},
        ReadableCase{R"({"lid_close_behavior": "sleep", "hidden_reminders": false})",
                     {.hiddenReminders = false}},
        ReadableCase{R"({"lid_close_behavior": 2, "lock_behavior": "end"})",
                     {.lockBehavior = "end"}},
        // The rule keys: each one out of its range or choices, alone, takes its default.
        ReadableCase{R"({"rule_schedule_days": ["mon", "xyz"], "rule_schedule_from": "8:00",)"
                     R"( "rule_schedule_to": "12:00", "rule_apps": ["a.exe", 5],)"
                     R"( "rule_activity_cpu_percent": 150, "rule_activity_quiet_minutes": 2,)"
                     R"( "rules_only_on_ac": true})",
                     {.rules = {.scheduleDays = {"mon"},
                                .scheduleTo = "12:00",
                                .quietMinutes = 2,
                                .onlyOnAc = true}}},
        ReadableCase{R"({"rule_apps_enabled": "yes", "rule_apps": "obs64.exe",)"
                     R"( "rule_activity_network_kbps": -3, "rule_schedule_enabled": true,)"
                     R"( "rule_schedule_days": []})",
                     {.rules = {.scheduleEnabled = true, .scheduleDays = {}}}},
        ReadableCase{R"({"rule_apps": ["obs64.exe", "vlc.exe"], "rule_apps_enabled": true,)"
                     R"( "rule_activity_network_kbps": 12.7, "rule_schedule_to": null})",
                     {.rules = {.appsEnabled = true,
                                .apps = {"obs64.exe", "vlc.exe"},
                                .networkKilobytesPerSecond = 12}}}));

// Day names are read in any case and written back as the program spells them; a name that is
// no day is dropped alone, the days beside it kept.
TEST(AppSettings, ScheduleDaysAreReadInAnyCaseAndAnUnknownOneCostsOnlyItself) {
    // Repeated days are kept once, whatever their case, and the order is the one in the input, not
    // that of the week: "sun" before "mon" stays so. Names must match in full, so "Monday", "mo"
    // and " mon" with its leading space are dropped. A list that loses all its names ends up empty
    // and does not go back to the default days.
    const struct {
        const char* days;  // the JSON text of "rule_schedule_days"
        std::vector<std::string> kept;
    } cases[] = {
        {R"(["Mon", "TUE", "wEd"])", {"mon", "tue", "wed"}},
        {R"(["sat", "Funday", "SUN"])", {"sat", "sun"}},
        {R"(["Fri", "fri", "FRI"])", {"fri"}},
        {R"(["sun", "mon"])", {"sun", "mon"}},
        {R"(["Monday", " mon", "mo", ""])", {}},
        {R"([])", {}},
    };
    for (const auto& c : cases) {
        // Each list is wrapped in an object with this single key, so the other settings play no
        // part in the result.
        const AppSettings read = AppSettings::fromJson(
            ordered_json::parse(std::string(R"({"rule_schedule_days": )") + c.days + "}"));
        EXPECT_EQ(read.rules.scheduleDays, c.kept) << c.days;
        // The kept names are compared with what toJson writes, so the spelling "wEd" is gone after
        // one load and save. `at` throws if the key is missing, which means an empty list must
        // still be written.
        EXPECT_EQ(read.toJson().at("rule_schedule_days"), ordered_json(c.kept)) << c.days;
    }
}

}  // namespace
}  // namespace lumivo
