// Rules in the real Lumivo.exe: the settings file lists them before the start, and the test
// watches the power button and the history file as a user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "lumivo_process.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "ui/home_page_ids.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Only bounds a hang: a schedule waits for at most a minute to turn, a program rule for a few
// seconds.
constexpr auto kRuleLimit = 3min;
constexpr auto kAnswerLimit = 30s;

class RulesInTheProgram : public ::testing::Test {
protected:
    fs::path dataFolder() const { return profile.path() / "AppData" / "Roaming" / "Lumivo"; }

    void writeSettings(const nlohmann::ordered_json& rules) {
        nlohmann::ordered_json settings = {{"onboarding_seen", true}};
        settings.update(rules);
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "settings.json") << settings.dump(2);
    }

    // Starts Lumivo and finds its power button.
    HWND start() {
        lumivo.emplace(profile.path());
        const HWND window = lumivo->waitForWindow(L"LumivoMainWindow", kAnswerLimit);
        if (!window) return nullptr;
        return GetDlgItem(findPage(window), page_ids::kPowerButton);
    }

    static HWND findPage(HWND window) {
        HWND page = nullptr;
        EnumChildWindows(
            window,
            [](HWND child, LPARAM lp) -> BOOL {
                if (GetDlgCtrlID(child) != page_ids::kPowerButton) return TRUE;
                *reinterpret_cast<HWND*>(lp) = GetParent(child);
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&page));
        return page;
    }

    static bool showsOn(HWND powerButton) {
        wchar_t text[32] = {};
        GetWindowTextW(powerButton, text, 32);
        return std::wstring(text) == L"TURN OFF";
    }

    nlohmann::json recordedSessions() const {
        const fs::path history = dataFolder() / "analytics.json";
        if (!fs::exists(history)) return nlohmann::json::array();
        return nlohmann::json::parse(readBytes(history)).at("sessions");
    }

    TempFolder profile;
    std::optional<LumivoProcess> lumivo;
};

std::string hhmm(const std::tm& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", time.tm_hour, time.tm_min);
    return text;
}

TEST_F(RulesInTheProgram, AScheduleThatStartsInTheNextMinuteHoldsASessionForItsMinute) {
    const std::time_t nextMinute = std::time(nullptr) + 60;
    std::tm from{};
    localtime_s(&from, &nextMinute);
    const std::time_t minuteAfter = nextMinute + 60;
    std::tm to{};
    localtime_s(&to, &minuteAfter);
    static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    writeSettings({{"rule_schedule_enabled", true},
                   {"rule_schedule_days", {kDays[from.tm_wday]}},
                   {"rule_schedule_from", hhmm(from)},
                   {"rule_schedule_to", hhmm(to)}});

    const HWND powerButton = start();
    ASSERT_NE(powerButton, nullptr);
    ASSERT_TRUE(waitUntil([&] { return showsOn(powerButton); }, kRuleLimit))
        << "the schedule did not start a session";
    ASSERT_TRUE(waitUntil([&] { return !showsOn(powerButton); }, kRuleLimit))
        << "the schedule did not end its session";
    ASSERT_TRUE(waitUntil([&] { return recordedSessions().size() == 1; }, kAnswerLimit))
        << recordedSessions().dump();
    EXPECT_EQ(recordedSessions()[0].value("source", ""), "schedule");
}

// Built on Linux and run under Wine: the build tree is on Wine's Z: drive.
fs::path builtFile(const char* path) {
    return path[0] == '/' ? fs::path("Z:" + std::string(path)) : fs::path(path);
}

TEST_F(RulesInTheProgram, AListedProgramHoldsASessionWhileItRuns) {
    const fs::path standIn = profile.path() / "lumivo-rule-app.exe";
    fs::copy_file(builtFile(RULE_APP_STAND_IN_PATH), standIn);
    writeSettings({{"rule_apps_enabled", true}, {"rule_apps", {"obs64.exe", "LUMIVO-RULE-APP"}}});

    const HWND powerButton = start();
    ASSERT_NE(powerButton, nullptr);
    ASSERT_FALSE(showsOn(powerButton));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + standIn.wstring() + L"\"";
    ASSERT_TRUE(CreateProcessW(standIn.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &info));
    const win32::UniqueHandle app(info.hProcess);
    const win32::UniqueHandle appThread(info.hThread);
    const bool started = waitUntil([&] { return showsOn(powerButton); }, kRuleLimit);
    EXPECT_TRUE(recordedSessions().empty()) << "no session has ended yet";

    TerminateProcess(app.get(), 0);
    WaitForSingleObject(app.get(), INFINITE);
    ASSERT_TRUE(started) << "the running program did not start a session";
    ASSERT_TRUE(waitUntil([&] { return !showsOn(powerButton); }, kRuleLimit))
        << "the program ended, its session did not";
    ASSERT_TRUE(waitUntil([&] { return recordedSessions().size() == 1; }, kAnswerLimit))
        << recordedSessions().dump();
    EXPECT_EQ(recordedSessions()[0].value("source", ""), "app");
}

}  // namespace
}  // namespace lumivo::testing
