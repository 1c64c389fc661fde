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
        window = lumivo->waitForWindow(L"LumivoMainWindow", kAnswerLimit);
        if (!window) return nullptr;
        return GetDlgItem(findPage(window), page_ids::kPowerButton);
    }

    // As Windows tells the window of a lock or an unlock: handled when this returns.
    bool sendSessionChange(WPARAM change) const {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(window, WM_WTSSESSION_CHANGE, change, 0, SMTO_NORMAL,
                                   static_cast<UINT>(kAnswerLimit / 1ms), &answer) != 0;
    }

    ~RulesInTheProgram() override { endListedProgram(); }

    // Starts the stand-in for a listed program, under the name the settings list.
    bool startListedProgram() {
        const fs::path standIn = profile.path() / "lumivo-rule-app.exe";
        fs::copy_file(builtFile(RULE_APP_STAND_IN_PATH), standIn);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::wstring commandLine = L"\"" + standIn.wstring() + L"\"";
        if (!CreateProcessW(standIn.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &info)) {
            return false;
        }
        listedProgram = win32::UniqueHandle(info.hProcess);
        const win32::UniqueHandle thread(info.hThread);
        return true;
    }

    void endListedProgram() {
        if (!listedProgram) return;
        TerminateProcess(listedProgram.get(), 0);
        WaitForSingleObject(listedProgram.get(), INFINITE);
        listedProgram = win32::UniqueHandle();
    }

    // Built on Linux and run under Wine: the build tree is on Wine's Z: drive.
    static fs::path builtFile(const char* path) {
        return path[0] == '/' ? fs::path("Z:" + std::string(path)) : fs::path(path);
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
    HWND window = nullptr;
    win32::UniqueHandle listedProgram;
};

std::string hhmm(const std::tm& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", time.tm_hour, time.tm_min);
    return text;
}

// Two minutes, so that the session outlasts a minute whatever the timers' delays: a rule's
// session under a minute leaves no record.
TEST_F(RulesInTheProgram, AScheduleThatStartsInTheNextMinuteHoldsASessionForItsMinutes) {
    const std::time_t nextMinute = std::time(nullptr) + 60;
    std::tm from{};
    localtime_s(&from, &nextMinute);
    const std::time_t minuteAfter = nextMinute + 120;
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

// The session lasts the few seconds the program runs: too short to be worth a record.
TEST_F(RulesInTheProgram, AListedProgramHoldsASessionWhileItRuns) {
    writeSettings({{"rule_apps_enabled", true}, {"rule_apps", {"obs64.exe", "LUMIVO-RULE-APP"}}});

    const HWND powerButton = start();
    ASSERT_NE(powerButton, nullptr);
    ASSERT_FALSE(showsOn(powerButton));

    ASSERT_TRUE(startListedProgram());
    const bool started = waitUntil([&] { return showsOn(powerButton); }, kRuleLimit);
    endListedProgram();
    ASSERT_TRUE(started) << "the running program did not start a session";
    ASSERT_TRUE(waitUntil([&] { return !showsOn(powerButton); }, kRuleLimit))
        << "the program ended, its session did not";
    // The history is written before the page shows the session's end.
    EXPECT_TRUE(recordedSessions().empty()) << recordedSessions().dump();
}

// A lock that ends sessions is not the user turning Lumivo off: the unlock lets the program's
// rule start a session again at once.
TEST_F(RulesInTheProgram, AnUnlockLetsTheRuleStartAgainWhatTheLockEnded) {
    writeSettings({{"lock_behavior", "end"},
                   {"rule_apps_enabled", true},
                   {"rule_apps", {"LUMIVO-RULE-APP"}}});
    const HWND powerButton = start();
    ASSERT_NE(powerButton, nullptr);
    ASSERT_TRUE(startListedProgram());
    const bool started = waitUntil([&] { return showsOn(powerButton); }, kRuleLimit);

    const bool locked = started && sendSessionChange(WTS_SESSION_LOCK);
    const bool endedByLock = locked && !showsOn(powerButton);
    const bool unlocked = locked && sendSessionChange(WTS_SESSION_UNLOCK);
    const bool onAfterUnlock = unlocked && showsOn(powerButton);
    endListedProgram();

    ASSERT_TRUE(started) << "the running program did not start a session";
    ASSERT_TRUE(locked && unlocked) << "the window did not answer";
    EXPECT_TRUE(endedByLock) << "the lock did not end the session";
    EXPECT_TRUE(onAfterUnlock) << "the rule did not start a session on unlock";
}

}  // namespace
}  // namespace lumivo::testing
