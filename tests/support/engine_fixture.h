/*
 * Runs an engine on a manual clock, manual timers and a fake awake port, so the test decides when
 * time passes. Each connected signal appends to statuses or raises a counter, which the test then
 * reads.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "fake_awake.h"
#include "manual_clock.h"
#include "manual_scheduler.h"

namespace lumivo::testing {

// An engine over fake time and fake Windows calls, with every callback recorded.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() = default;

    AppSettings& settingsRecord() { return settings.settings; }
    // Needs at least one recorded status, since back() on an empty vector is undefined.
    const std::string& lastStatus() const { return statuses.back(); }

    SettingsService settings;  // defaults, never loaded: these tests touch no files
    ManualClock clock;
    ManualScheduler timers{clock};
    FakeAwake awake;
    LumivoService engine{settings, clock, timers, awake};

    std::vector<std::string> statuses;
    int sessionsEnded = 0;
    int batteryLowNotices = 0;
    int stillOnNotices = 0;
    int tasksDone = 0;

private:
    // The connections come last, so they are destroyed before the engine and the records their
    // callbacks write to.
    Connection _statusCount =
        engine.statusChanged.connect([this](const std::string& s) { statuses.push_back(s); });
    Connection _endCount = engine.sessionEnded.connect([this] { ++sessionsEnded; });
    Connection _batteryCount = engine.batteryLow.connect([this] { ++batteryLowNotices; });
    Connection _stillOnCount = engine.stillOn.connect([this] { ++stillOnNotices; });
    Connection _taskCount = engine.taskDone.connect([this] { ++tasksDone; });
};

}  // namespace lumivo::testing
