// The rules as a pure function, run through whole days: each scenario feeds one reading after
// another and applies what the rules decide to a pretend session, as the program does.
#include "core/rules/rule_evaluation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace lumivo {
namespace {

using namespace std::chrono_literals;

// The order counts: monday is 0 and sunday 6, and wall() multiplies the value by the minutes in a
// day.
enum Day { mon, tue, wed, thu, fri, sat, sun };
enum class User { none, turnsOff, turnsOn };

// One reading and what must be true after it. The defaults let a scenario name just the inputs its
// rule looks at, on mains power and with no user action.
struct Step {
    LocalTime local{};
    std::chrono::seconds elapsed{};  // since the scenario began: what quiet periods measure
    std::vector<std::string> processes{};
    // Empty means that nothing was measured at this reading, which differs from a measured zero.
    // With quietMinutes 0, a busy measurement at 30s still stands at 40s and 50s; a quiet one at
    // 60s and an empty reading at 70s end nothing, and the second quiet measurement at 90s ends
    // the session.
    std::optional<ActivityRates> activity{};
    // With onlyOnAc set, a reading on battery ends the session and also drops the last
    // measurement: busy at 30s, on battery at 40s, then back on mains at 50s with nothing measured
    // stays "off".
    bool onAc = true;
    User user = User::none;  // before the reading
    // "off", "manual", or the reason of the rule session that runs after the reading.
    std::string expected;
};

// The minute counts from midnight, so at(fri, 16, 59) is day 4, minute 1019.
LocalTime at(Day day, int hour, int minute) { return {day, hour * 60 + minute}; }

// A reading on a day without clock changes: elapsed time follows the wall clock.
Step wall(Day day, int hour, int minute, std::string expected, User user = User::none) {
    // Elapsed time is counted from Monday 00:00: wall(tue, 5, 0) gives 1 * 1440 + 300 = 1740
    // minutes. Scenarios that cross a clock change cannot use this helper and set local and
    // elapsed separately.
    const LocalTime local = at(day, hour, minute);
    return {.local = local,
            .elapsed = std::chrono::minutes(day * 1440 + local.minuteOfDay),
            .user = user,
            .expected = std::move(expected)};
}

// Local and elapsed time stay at their defaults, so these readings differ only in the programs
// that run. That suits scenarios where the program rule alone is enabled.
Step running(std::vector<std::string> processes, std::string expected, User user = User::none) {
    return {.processes = std::move(processes), .user = user, .expected = std::move(expected)};
}

// Sets no local time, because the activity rule measures its quiet period on elapsed time alone.
Step traffic(std::chrono::seconds elapsed, double kilobytesPerSecond, double cpuPercent,
             std::string expected) {
    return {.elapsed = elapsed,
            .activity = ActivityRates{kilobytesPerSecond, cpuPercent},
            .expected = std::move(expected)};
}

// Each reading is at Monday 10:00, inside the 09:00 to 17:00 schedule it is used with, so the
// power source is the one thing that can change the outcome.
Step power(bool onAc, std::string expected) {
    Step step = wall(mon, 10, 0, std::move(expected));
    step.onAc = onAc;
    return step;
}

// The steps share one memory and one session, so their order is part of the scenario: moving or
// removing a step can change what later ones expect.
struct Scenario {
    const char* name;
    RuleSettings settings;
    std::vector<Step> steps;
};

// A range whose end is earlier than its start runs past midnight and belongs to the day it starts
// on: with "mon" ticked, 22:00 to 06:00 holds on Tuesday at 05:00 but not on Monday at 02:00. The
// end is exclusive, so 05:59 holds and 06:00 does not. Equal ends cover the whole ticked day. Just
// the wall clock counts: when it jumps from 01:59 to 03:00, a range of 02:00 to 02:30 is never
// entered, and when the hour repeats, it is entered twice.
RuleSettings schedule(std::vector<std::string> days, const char* from, const char* to) {
    return {.scheduleEnabled = true,
            .scheduleDays = std::move(days),
            .scheduleFrom = from,
            .scheduleTo = to};
}

// Names match whole and without regard to case, the ".exe" may be left out, and a full path counts
// by its file name: "vlc" matches "VLC.EXE" but neither "vlcx.exe" nor "vlc.exe.bak". Blank
// entries match nothing. When several listed programs run, the one that named the session goes on
// naming it. Otherwise the order of the list decides, not that of the processes: "vlc.exe" listed
// before "obs64.exe" wins even when "obs64.exe" comes first among the running ones.
RuleSettings apps(std::vector<std::string> names) {
    return {.appsEnabled = true, .apps = std::move(names)};
}

// Keeps the default thresholds and quiet period, and the expected values depend on them. 100 KB/s
// with 30% CPU is not busy, while 31% CPU is. After a last busy measurement at 4 minutes the
// session still runs at 8:55 and is over at 9:00, five full minutes later. Changing a default
// therefore means reworking these scenarios.
RuleSettings activity() { return {.activityEnabled = true}; }

class RuleScenarios : public ::testing::TestWithParam<Scenario> {};

// Plays the program's part around evaluateRules: it applies the user's action, evaluates one
// reading, stores the returned memory, then carries out the action on the pretend session. That
// session goes into the next evaluation, so a decision has to fit the state that earlier ones led
// to.
TEST_P(RuleScenarios, StartAndEndSessionsAsTheRulesHold) {
    const Scenario& scenario = GetParam();
    // Any fixed instant will do. The local time comes with each step and is not worked out from
    // this, so the two need not agree.
    const TimePoint start{std::chrono::hours(24 * 20000)};
    RuleMemory memory;
    RunningSession session;
    // Follows the session in the form the steps expect: "off", "manual" or the rule's reason.
    std::string running = "off";
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const Step& step = scenario.steps[i];
        // Applied before the reading is evaluated, so silenceHoldingRules works on the memory of
        // the reading before. A silenced rule has to stop holding before it can start a session
        // again: turned off on Monday at 10:00, the 09:00 to 17:00 schedule stays quiet at 16:59
        // and starts again on Tuesday at 09:00.
        if (step.user == User::turnsOff) {
            session.on = false;
            running = "off";
            memory = silenceHoldingRules(memory);
        } else if (step.user == User::turnsOn) {
            // The manual source is what keeps the rules from ending this session: it outlives the
            // schedule's end at 17:00 and goes off only when the user turns it off. The memory is
            // left as it was, since turning on silences nothing.
            session = {true, SessionSource::manual};
            running = "manual";
        }
        // The fields are given by position, so their order must follow the declaration of
        // RuleSample.
        const RuleSample sample{start + step.elapsed, step.local, step.onAc, step.processes,
                                step.activity};
        const RuleOutcome outcome = evaluateRules(scenario.settings, sample, memory, session);
        // Stored whatever the action is, even when nothing starts or ends. Quiet periods and
        // silenced rules span several readings and would be lost otherwise.
        memory = outcome.memory;
        // These three actions differ for the program but not here: each one leaves a running
        // session with the origin that comes with the outcome. The origin is read without a check,
        // so it must be set for all three.
        if (outcome.action == RuleAction::start || outcome.action == RuleAction::switchOrigin ||
            outcome.action == RuleAction::rename) {
            session = {true, outcome.origin->source, outcome.origin->reason};
            running = outcome.origin->reason;
        } else if (outcome.action == RuleAction::end) {
            // Only the flag is cleared. The source and reason of the ended session stay in place
            // and go into the next evaluation beside on = false.
            session.on = false;
            running = "off";
        }
        // A mismatch does not stop the scenario, and later readings go on from what really
        // happened, so the first failure reported is the one to look at.
        EXPECT_EQ(running, step.expected) << scenario.name << ", reading " << i;
    }
}

// The reasons must match letter for letter. A schedule's reason names the end of its range, not
// the start.
const std::string kNight = "schedule until 06:00";
const std::string kWork = "schedule until 17:00";
// The name is spelled as the running process spells it, not as the list does: "OBS64.exe" in the
// list and "obs64.exe" running give this text.
const std::string kObs = "while obs64.exe runs";
const std::string kNet = "network busy";

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleScenarios,
    ::testing::Values(Scenario{"a night range belongs to the day it starts on",
                               schedule({"mon"}, "22:00", "06:00"),
                               {wall(sun, 23, 0, "off"), wall(mon, 2, 0, "off"),
                                wall(mon, 21, 59, "off"), wall(mon, 22, 0, kNight),
                                wall(mon, 23, 0, kNight), wall(tue, 5, 0, kNight),
                                wall(tue, 5, 59, kNight), wall(tue, 6, 0, "off"),
                                wall(tue, 22, 0, "off"), wall(wed, 3, 0, "off")}},
                      Scenario{"a day range ends at its end and skips unticked days",
                               schedule({"mon", "tue", "wed", "thu", "fri"}, "09:00", "17:00"),
                               {wall(fri, 8, 59, "off"), wall(fri, 9, 0, kWork),
                                wall(fri, 16, 59, kWork), wall(fri, 17, 0, "off"),
                                wall(sat, 10, 0, "off"), wall(mon, 9, 30, kWork)}},
                      Scenario{"equal ends keep the whole ticked day",
                               schedule({"sat"}, "00:00", "00:00"),
                               {wall(fri, 23, 59, "off"), wall(sat, 0, 0, "schedule until 00:00"),
                                wall(sat, 23, 59, "schedule until 00:00"), wall(sun, 0, 0, "off")}},
                      // Spring forward: 02:00 does not exist, the wall clock goes from 01:59 to
                      // 03:00 in a minute.
                      Scenario{"a night range across the spring change ends on the wall clock",
                               schedule({"sat"}, "22:00", "02:30"),
                               {{.local = at(sat, 23, 0),
                                 .elapsed = 0s,
                                 .expected = "schedule until 02:30"},
                                {.local = at(sun, 1, 59),
                                 .elapsed = 179min,
                                 .expected = "schedule until 02:30"},
                                {.local = at(sun, 3, 0), .elapsed = 180min, .expected = "off"}}},
                      Scenario{"a range inside the skipped hour never holds",
                               schedule({"sun"}, "02:00", "02:30"),
                               {{.local = at(sun, 1, 59), .elapsed = 0s, .expected = "off"},
                                {.local = at(sun, 3, 0), .elapsed = 60s, .expected = "off"}}},
                      // Fall back: 02:00–03:00 happens twice.
                      Scenario{"a range inside the repeated hour holds in both passes",
                               schedule({"sun"}, "02:00", "02:30"),
                               {{.local = at(sun, 2, 10),
                                 .elapsed = 0s,
                                 .expected = "schedule until 02:30"},
                                {.local = at(sun, 2, 40), .elapsed = 30min, .expected = "off"},
                                {.local = at(sun, 2, 10),
                                 .elapsed = 60min,
                                 .expected = "schedule until 02:30"},
                                {.local = at(sun, 3, 0), .elapsed = 110min, .expected = "off"}}},
                      Scenario{"the quiet period runs on elapsed time when the wall clock jumps",
                               activity(),
                               {{.local = at(sun, 1, 58),
                                 .elapsed = 0s,
                                 .activity = ActivityRates{500, 0},
                                 .expected = kNet},
                                {.local = at(sun, 3, 0),
                                 .elapsed = 2min,
                                 .activity = ActivityRates{0, 0},
                                 .expected = kNet},
                                {.local = at(sun, 3, 4),
                                 .elapsed = 5min,
                                 .activity = ActivityRates{0, 0},
                                 .expected = "off"}}},
                      Scenario{"a listed program starts and ends a session",
                               apps({"OBS64.exe", "vlc"}),
                               {running({}, "off"), running({"explorer.exe"}, "off"),
                                running({"explorer.exe", "obs64.exe"}, kObs),
                                running({"obs64.exe"}, kObs), running({"explorer.exe"}, "off"),
                                running({"VLC.EXE"}, "while VLC.EXE runs"),
                                running({"vlc.exe.bak"}, "off"), running({"vlcx.exe"}, "off")}},
                      Scenario{"a pasted full path names its program",
                               apps({"  C:\\Program Files\\obs-studio\\bin\\obs64.exe ", "", " "}),
                               {running({"obs64.exe"}, kObs), running({}, "off")}},
                      Scenario{
                          "the program that named the session names it while it runs, then "
                          "the one that holds it",
                          apps({"vlc.exe", "obs64.exe", "mpv"}),
                          {running({"obs64.exe"}, kObs), running({"obs64.exe", "vlc.exe"}, kObs),
                           running({"vlc.exe"}, "while vlc.exe runs"),
                           running({"mpv.exe", "vlc.exe"}, "while vlc.exe runs"),
                           running({"mpv.exe"}, "while mpv.exe runs"),
                           running({"mpv.exe", "obs64.exe", "vlc.exe"}, "while mpv.exe runs"),
                           running({}, "off"),
                           running({"obs64.exe", "vlc.exe"}, "while vlc.exe runs")}},
                      Scenario{"bursts closer together than the quiet period keep one session",
                               activity(),
                               {{.elapsed = 0s, .expected = "off"},
                                traffic(5s, 50, 5, "off"),
                                traffic(10s, 500, 5, kNet),
                                traffic(15s, 10, 5, kNet),
                                traffic(3min, 10, 5, kNet),
                                traffic(4min, 400, 5, kNet),
                                traffic(8min + 55s, 10, 5, kNet),
                                traffic(9min, 10, 5, "off"),
                                traffic(9min + 5s, 100, 30, "off"),
                                traffic(9min + 10s, 100, 31, "CPU busy")}},
                      Scenario{"a threshold of zero is not watched",
                               {.activityEnabled = true,
                                .networkKilobytesPerSecond = 0,
                                .cpuPercent = 0},
                               {traffic(5s, 1e9, 100, "off")}},
                      Scenario{"with no quiet minutes a session ends at the second quiet "
                               "measurement, and one quiet measurement between busy ones ends "
                               "nothing",
                               {.activityEnabled = true, .quietMinutes = 0},
                               {traffic(30s, 500, 0, kNet), traffic(60s, 0, 0, kNet),
                                traffic(90s, 500, 0, kNet), traffic(120s, 0, 0, kNet),
                                traffic(150s, 500, 0, kNet), traffic(180s, 0, 0, kNet),
                                traffic(210s, 0, 0, "off"), traffic(240s, 0, 0, "off")}},
                      Scenario{"between activity measurements the latest one stands",
                               {.activityEnabled = true, .quietMinutes = 0},
                               {traffic(30s, 500, 0, kNet),
                                {.elapsed = 40s, .expected = kNet},
                                {.elapsed = 50s, .expected = kNet},
                                traffic(60s, 0, 0, kNet),
                                {.elapsed = 70s, .expected = kNet},
                                traffic(90s, 0, 0, "off"),
                                {.elapsed = 100s, .expected = "off"}}},
                      Scenario{"a measurement from before a spell on battery does not carry over",
                               {.activityEnabled = true, .quietMinutes = 0, .onlyOnAc = true},
                               {traffic(30s, 500, 0, kNet),
                                {.elapsed = 40s, .onAc = false, .expected = "off"},
                                {.elapsed = 50s, .expected = "off"}}},
                      Scenario{
                          "a session the user started is never ended by a rule",
                          schedule({"mon"}, "09:00", "17:00"),
                          {wall(mon, 8, 0, "manual", User::turnsOn), wall(mon, 9, 0, "manual"),
                           wall(mon, 17, 0, "manual"), wall(mon, 18, 0, "off", User::turnsOff)}},
                      Scenario{"turned off during its rule, the rule waits until it holds again",
                               schedule({"mon", "tue"}, "09:00", "17:00"),
                               {wall(mon, 9, 0, kWork), wall(mon, 10, 0, "off", User::turnsOff),
                                wall(mon, 16, 59, "off"), wall(mon, 17, 0, "off"),
                                wall(tue, 9, 0, kWork)}},
                      Scenario{
                          "a manual session ended inside the rule silences it too",
                          schedule({"mon"}, "09:00", "17:00"),
                          {wall(mon, 9, 0, "manual", User::turnsOn), wall(mon, 12, 0, "manual"),
                           wall(mon, 12, 1, "off", User::turnsOff), wall(mon, 16, 0, "off")}},
                      Scenario{"a silenced rule leaves the other rules free",
                               {.scheduleEnabled = true,
                                .scheduleDays = {"mon"},
                                .appsEnabled = true,
                                .apps = {"obs64.exe"}},
                               {wall(mon, 9, 30, kWork), wall(mon, 10, 0, "off", User::turnsOff),
                                [] {
                                    // The schedule still holds at 10:01 but was silenced a minute
                                    // before, so this session can come from the program rule
                                    // alone. A lambda is needed because wall() takes no process
                                    // list.
                                    Step step = wall(mon, 10, 1, kObs);
                                    step.processes = {"obs64.exe"};
                                    return step;
                                }()}},
                      Scenario{
                          "the rule that runs keeps its session; another takes over when it ends",
                          {.scheduleEnabled = true,
                           .scheduleDays = {"mon"},
                           .appsEnabled = true,
                           .apps = {"obs64.exe"}},
                          {[] {
                               // At 08:00 the schedule does not hold yet, so the program starts
                               // the session and gives it its name.
                               Step step = wall(mon, 8, 0, kObs);
                               step.processes = {"obs64.exe"};
                               return step;
                           }(),
                           [] {
                               // Now both rules hold, and the session must keep the program's
                               // name. A minute later the program is gone and the schedule takes
                               // the session over without an "off" between them.
                               Step step = wall(mon, 9, 0, kObs);
                               step.processes = {"obs64.exe"};
                               return step;
                           }(),
                           wall(mon, 9, 1, kWork)}},
                      Scenario{
                          "only on AC power: battery keeps every rule quiet and ends its session",
                          [] {
                              // Uses the same hours as the other schedule scenarios, so the mains
                              // condition is the one difference.
                              RuleSettings settings = schedule({"mon"}, "09:00", "17:00");
                              settings.onlyOnAc = true;
                              return settings;
                          }(),
                          {power(false, "off"), power(true, kWork), power(false, "off"),
                           power(true, kWork)}}),
    [](const ::testing::TestParamInfo<Scenario>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name and requires
        // each name to be unique. Spaces and punctuation are dropped here, so two scenarios must
        // differ in more than those.
        std::string name;
        for (const char c : std::string(info.param.name)) {
            // The cast matters for characters outside ASCII: isalnum has undefined behaviour for a
            // negative char.
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

#ifndef _WIN32
// The zone's own rules, on the platform where a test can choose the zone: Berlin springs
// forward from 02:00 to 03:00 on Sunday 29 March 2026 (01:00 UTC).
TEST(LocalTime, FollowsTheZoneAcrossItsSpringChange) {
    const char* const old = std::getenv("TZ");
    // Copied before setenv runs, because changing the variable may invalidate the text that getenv
    // returned. After that, the old pointer is only tested for null.
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    const TimePoint change{std::chrono::seconds(1'774'746'000)};
    // One minute of real time moves the local clock from 01:59 to 03:00. Three hours before the
    // change it is 22:00 UTC, which is 23:00 on Saturday in winter time.
    EXPECT_EQ(localTimeOf(change - 1min), at(sun, 1, 59));
    EXPECT_EQ(localTimeOf(change), at(sun, 3, 0));
    EXPECT_EQ(localTimeOf(change - 3h), at(sat, 23, 0));
    // A variable that was not set must be removed again rather than set to an empty text, so that
    // later tests in this process find the environment as it was.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}
#endif

TEST(RuleSettings, TypedTimesAndProgramListsReadAsTheSettingsKeepThem) {
    const struct {
        const char* typed;
        // Empty when the typed text must be refused.
        std::optional<std::string> kept;
    } times[] = {{"9", "09:00"},     {" 9:5 ", "09:05"}, {"17:30", "17:30"}, {"0:00", "00:00"},
                 {"23:59", "23:59"}, {"24:00", std::nullopt}, {"9:60", std::nullopt},
                 {"", std::nullopt}, {"9:", std::nullopt}, {"930", std::nullopt},
                 {"-1:00", std::nullopt}, {"9:00 pm", std::nullopt}};
    // Missing parts are filled in and padded: "9" becomes "09:00" and " 9:5 " becomes "09:05". A
    // colon with nothing after it, an hour of 24 or a minute of 60 is refused, not adjusted.
    for (const auto& t : times) EXPECT_EQ(typedTimeOfDay(t.typed), t.kept) << t.typed;

    // Commas separate the entries, spaces and tabs around them are trimmed, and empty ones vanish.
    // A path is kept whole here, since it is the matching that reduces it to a file name.
    EXPECT_EQ(typedProgramList(" obs64.exe,vlc.exe , ,,C:\\Games\\game.exe\t"),
              (std::vector<std::string>{"obs64.exe", "vlc.exe", "C:\\Games\\game.exe"}));
    EXPECT_TRUE(typedProgramList("  ").empty());
    EXPECT_EQ(programListText({"obs64.exe", "vlc.exe"}), "obs64.exe, vlc.exe");
    // Text made from a list must read back as the same list. The space inside "a b.exe" survives
    // because only commas separate entries.
    EXPECT_EQ(typedProgramList(programListText({"a b.exe", "c.exe"})),
              (std::vector<std::string>{"a b.exe", "c.exe"}));
}

TEST(RuleSettings, OutOfRangeFieldsTakeTheirOwnDefaults) {
    // The values lie just outside their ranges, such as 101 percent or 1441 minutes, one more than
    // a day has. "7:30" is refused too: a stored time needs two-digit hours and is not padded as a
    // typed one is.
    RuleSettings settings{.scheduleEnabled = true,
                          .scheduleDays = {"mon", "Funday"},
                          .scheduleFrom = "24:00",
                          .scheduleTo = "7:30",
                          .apps = {"a.exe"},
                          .networkKilobytesPerSecond = -1,
                          .cpuPercent = 101,
                          .quietMinutes = 1441};
    keepRuleSettingsInRange(settings);
    // The fields left out here stand for their defaults, so this shows that each bad field falls
    // back by itself while the valid ones stay. In the list of days just the unknown name goes,
    // not the whole list.
    EXPECT_EQ(settings,
              (RuleSettings{.scheduleEnabled = true, .scheduleDays = {"mon"}, .apps = {"a.exe"}}));

    // Values at the limits are valid and must come through untouched, including an empty list of
    // days and the zeros that switch a threshold off.
    RuleSettings edges{.scheduleDays = {},
                       .scheduleFrom = "00:00",
                       .scheduleTo = "23:59",
                       .networkKilobytesPerSecond = 0,
                       .cpuPercent = 100,
                       .quietMinutes = 0};
    // The function changes its argument in place, so the comparison needs a copy made beforehand.
    const RuleSettings kept = edges;
    keepRuleSettingsInRange(edges);
    EXPECT_EQ(edges, kept);

    // Days that differ only in case count as one, so the list comes down to a single "mon".
    RuleSettings twice{.scheduleDays = {"mon", "Mon"}};
    keepRuleSettingsInRange(twice);
    EXPECT_EQ(twice.scheduleDays, std::vector<std::string>{"mon"});
}

}  // namespace
}  // namespace lumivo
