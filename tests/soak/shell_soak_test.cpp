// A day of the real shell in a minute or two: 24 hours of page ticks (none while the window is
// hidden) and 17,280 engine ticks on a manual clock, with hundreds of sessions started and ended
// from every place a user can and the engine's notices opened and closed. After the first hour the
// process must come back, hour after hour, to the GDI objects and windows it held then and stay
// near the memory it used then; every write of the settings and of the history must be a whole
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/services/analytics_service.h"
#include "data_files.h"
#include "soak_fixture.h"
#include "support/shared_history.h"
#include "ui/font_cache.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;

constexpr int kHours = 24;
constexpr auto kRound = 12min;
constexpr int kRoundsPerHour = 5;
// Hours in which the window stays hidden and one session runs long enough for the still-on
// reminder. Not the first: that one is the warm-up.
constexpr int kQuietHours[] = {5, 11, 17};
// How long the window stays hidden in a quiet hour and in the warm-up.
constexpr auto kQuietHourHidden = 55min;
constexpr auto kWarmUpHide = 10min;
constexpr auto kWarmUpShow = 11min;
// How far memory may rise above its figure after the warm-up hour: the history grows from about
// 40 to its 200 records meanwhile, and each write builds and the test reads back a JSON document
// of all of them (about 100 to 150 KiB more at the heap's high-water mark in trial runs).
constexpr std::size_t kMemorySlack = 384 * 1024;
// Once the history is full every hour does the same work, and in trial runs the heaps then stayed
// within 2 KiB. A 16-byte block leaked on each engine tick adds about 600 KiB over
// the rest of the day, one on each page tick 250 KiB an hour.
constexpr std::size_t kFullHistorySlack = 64 * 1024;

std::string clockText(seconds at) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(at.count() / 3600),
                  static_cast<int>(at.count() / 60 % 60), static_cast<int>(at.count() % 60));
    return text;
}

void printFigure(const char* name, long long value) {
    std::printf("[ soak     ] %-34s %lld\n", name, value);
    ::testing::Test::RecordProperty(name, std::to_string(value));
}

class ShellSoak : public SoakFixture {
protected:
    struct Event {
        seconds at;  // since the shell was created
        const char* what;
        void (SoakFixture::*run)();
    };

    // The script of the day. Every session starts on the 5-second grid of the engine's ticks, at
    // the instant the one before it ended, so the engine is on all day and ticks 17,280 times.
    // Each round starts and ends in a session without auto-off.
    static std::vector<Event> dayScript() {
        static const Event round[] = {
            {0s, "tray toggle (off)", &ShellSoak::trayToggle},
            {0s, "power button (on)", &ShellSoak::powerButtonClick},
            {185s, "auto-off on the tick after 3 min", &ShellSoak::expectEndedByTimer},
            {185s, "hotkey (on)", &ShellSoak::hotkey},
            {300s, "tray on30", &ShellSoak::trayOn30},
            {390s, "tray on60", &ShellSoak::trayOn60},
            {480s, "power button (off)", &ShellSoak::powerButtonClick},
            {480s, "hotkey (on)", &ShellSoak::hotkey},
            {540s, "hotkey (off)", &ShellSoak::hotkey},
            {540s, "tray toggle (on)", &ShellSoak::trayToggle},
            {600s, "tray onUntil", &ShellSoak::trayOnUntil},
        };
        // The battery falls for one tick; the user starts again from the tray while the notice
        // is up and closes it a little later.
        static const Event batteryLow[] = {
            {59min, "battery falls to 10 %", &ShellSoak::batteryFalls},
            {59min + 5s, "battery rule ended the session", &ShellSoak::expectEndedByBattery},
            {59min + 5s, "mains power back", &ShellSoak::mainsPowerBack},
            {59min + 5s, "tray onUntil", &ShellSoak::trayOnUntil},
            {59min + 30s, "close the battery notice", &ShellSoak::closeNotice},
        };
        // Hidden for most of the hour while the session that began at the last hour's end goes
        // on: at one hour the still-on reminder comes.
        static const Event quietHour[] = {
            {0s, "hide", &ShellSoak::hide},
            {kQuietHourHidden, "tray show", &ShellSoak::showFromMenu},
            {59min + 5s, "still-on notice", &ShellSoak::expectStillOnNotice},
            {59min + 30s, "close the still-on notice", &ShellSoak::closeNotice},
        };
        // The warm-up goes through every path once, hide and a click on the tray icon included.
        static const Event warmUp[] = {
            {0s, "tray onUntil", &ShellSoak::trayOnUntil},
            {kWarmUpHide, "hide", &ShellSoak::hide},
            {kWarmUpShow, "tray icon click", &ShellSoak::showFromIcon},
        };

        std::vector<Event> script;
        const auto add = [&](seconds from, const auto& events) {
            for (const Event& event : events) {
                script.push_back({from + event.at, event.what, event.run});
            }
        };
        for (int hour = 0; hour < kHours; ++hour) {
            const seconds start = std::chrono::hours(hour);
            if (hour > 0) script.push_back({start, "hourly sample", &ShellSoak::sample});
            if (std::find(std::begin(kQuietHours), std::end(kQuietHours), hour) !=
                std::end(kQuietHours)) {
                add(start, quietHour);
                continue;
            }
            if (hour == 0) add(start, warmUp);
            for (int r = 0; r < kRoundsPerHour; ++r) add(start + r * kRound, round);
            add(start, batteryLow);
        }
        script.push_back({std::chrono::hours(kHours), "last sample", &ShellSoak::sample});
        std::stable_sort(script.begin(), script.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });
        return script;
    }

    // Stops at the first failure: a day of its consequences would say nothing more.
    void runScript(const std::vector<Event>& script) {
        for (const Event& event : script) {
            runUntil(started + event.at);
            SCOPED_TRACE(clockText(event.at) + " " + event.what);
            (this->*event.run)();
            if (HasFailure()) return;
        }
    }
};

TEST_F(ShellSoak, ADayOfSessionsGivesBackWhatEachHourTook) {
    const ResourceSample beforeShell = ResourceSample::take();
    startShell();
    ASSERT_FALSE(HasFailure());

    runScript(dayScript());
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kHours));
    // Hidden with no task counting down, the page stops ticking at its first tick after the hide
    // and starts again as the window shows.
    const seconds hidden = std::size(kQuietHours) * kQuietHourHidden + (kWarmUpShow - kWarmUpHide);
    EXPECT_EQ(timers.firedEvery(kPageTick),
              static_cast<std::size_t>(86'400 - hidden.count() + hides));
    EXPECT_EQ(timers.firedEvery(kEngineTick), 17'280u);

    // The warm-up hour filled every cache (fonts, the logo); from then on nothing may pile up.
    const ResourceSample& warm = samples.front();
    ASSERT_GT(warm.heapBytes, 0u) << "the heaps could not be walked";
    const std::size_t full =
        std::find(historySizes.begin(), historySizes.end(), AnalyticsService::kMaxSessions) -
        historySizes.begin();
    ASSERT_LT(full, samples.size() / 2) << "the history must be full well before the day ends";
    for (std::size_t hour = 1; hour < samples.size(); ++hour) {
        SCOPED_TRACE("after hour " + std::to_string(hour + 1));
        const ResourceSample& now = samples[hour];
        EXPECT_EQ(now.gdiObjects, warm.gdiObjects);
        EXPECT_EQ(now.windows, warm.windows);
        const ResourceSample& base = hour > full ? samples[full] : warm;
        const std::size_t slack = hour > full ? kFullHistorySlack : kMemorySlack;
        EXPECT_LE(now.heapBytes, base.heapBytes + slack);
    }

    // Quit records the running session and takes the shell's windows with it.
    const auto beforeQuit =
        std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
    app->onTrayMenuItemClick("quit");
    EXPECT_EQ(app->window(), nullptr);
    app.reset();
    const ResourceSample afterQuit = ResourceSample::take();
    EXPECT_EQ(afterQuit.windows, beforeShell.windows);
    EXPECT_EQ(afterQuit.gdiObjects,
              beforeShell.gdiObjects + static_cast<long>(FontCache::shared().size()))
        << "only the cached fonts stay";

    const auto& history = sharedHistory().sessions;
    ASSERT_EQ(history.size(), AnalyticsService::kMaxSessions);
    EXPECT_TRUE(historyFileHolds(dataDir() / "analytics.json", history));
    EXPECT_TRUE(std::is_sorted(history.begin(), history.end(),
                               [](const SessionRecord& a, const SessionRecord& b) {
                                   return a.endedAt.time < b.endedAt.time;
                               }));
    EXPECT_GE(history.back().endedAt.time, beforeQuit) << "the session that quit ended is last";
    EXPECT_TRUE(settingsFileHolds(dataDir() / "settings.json", settings.settings));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"analytics.json", "settings.json"}))
        << "no temporary file left behind";

    const ResourceSample& last = samples.back();
    printFigure("sessions_started", sessionsStarted);
    printFigure("sessions_ended", sessionsEnded);
    printFigure("history_records", static_cast<long long>(history.size()));
    printFigure("settings_writes_by_power_button", settingsWrites);
    printFigure("page_ticks", static_cast<long long>(timers.firedEvery(kPageTick)));
    printFigure("engine_ticks", static_cast<long long>(timers.firedEvery(kEngineTick)));
    printFigure("notices_shown_and_closed", noticesShown);
    printFigure("window_hides", hides);
    printFigure("gdi_objects_before_shell", beforeShell.gdiObjects);
    printFigure("gdi_objects_after_warm_up_hour", warm.gdiObjects);
    printFigure("gdi_objects_after_24_hours", last.gdiObjects);
    printFigure("gdi_objects_after_quit", afterQuit.gdiObjects);
    printFigure("windows_before_shell", beforeShell.windows);
    printFigure("windows_after_warm_up_hour", warm.windows);
    printFigure("windows_after_24_hours", last.windows);
    printFigure("windows_after_quit", afterQuit.windows);
    printFigure("history_full_after_hour", static_cast<long long>(full + 1));
    printFigure("heap_bytes_after_warm_up_hour", static_cast<long long>(warm.heapBytes));
    printFigure("heap_bytes_after_24_hours", static_cast<long long>(last.heapBytes));
    printFigure("private_bytes_after_warm_up_hour", static_cast<long long>(warm.privateBytes));
    printFigure("private_bytes_after_24_hours", static_cast<long long>(last.privateBytes));
    printFigure("working_set_after_warm_up_hour", static_cast<long long>(warm.workingSet));
    printFigure("working_set_after_24_hours", static_cast<long long>(last.workingSet));
    for (std::size_t hour = 0; hour < samples.size(); ++hour) {
        std::printf(
            "[ soak     ] after hour %2zu: %ld GDI objects, %d windows, heaps %zu KiB, private %zu "
            "KiB, working set %zu KiB\n",
            hour + 1, samples[hour].gdiObjects, samples[hour].windows,
            samples[hour].heapBytes / 1024, samples[hour].privateBytes / 1024,
            samples[hour].workingSet / 1024);
    }
}

}  // namespace
}  // namespace lumivo::testing
