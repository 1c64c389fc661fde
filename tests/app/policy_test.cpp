// The real Lumivo.exe under Group Policy: values written to the machine's and the user's policy
// keys as Group Policy writes them, and what the program makes of them, seen from outside as a
// user (and an administrator) would: its controls, its Run value, its settings file, and a
// policy refresh broadcast while it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lumivo_process.h"
#include "support/file_bytes.h"
#include "support/policy_keys.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
#include "ui/home_page_ids.h"
#include "win32/startup_service.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace ids = page_ids;
using win32::StartupService;

// Only bounds a hang: a healthy Lumivo answers at once.
constexpr auto kAnswerLimit = 30s;

std::optional<std::wstring> runValue() {
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, StartupService::kRunKey, StartupService::kValueName,
                     RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

void setRunValue(const std::wstring& data = L"\"C:\\elsewhere\\Lumivo.exe\"") {
    RegSetKeyValueW(HKEY_CURRENT_USER, StartupService::kRunKey, StartupService::kValueName, REG_SZ,
                    data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void deleteRunValue() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, StartupService::kRunKey, StartupService::kValueName);
}

class PolicyProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        deleteRunValue();
        fs::create_directories(dataFolder());
        writeBytes(settingsFile(), R"({"onboarding_seen": true})");
    }
    void TearDown() override {
        if (lumivo) {
            quitThroughTrayMenu(window, lumivo->id());
            lumivo->waitForExit(kAnswerLimit);
        }
        lumivo.reset();
        deleteRunValue();
    }

    fs::path dataFolder() const { return profile.path() / "AppData" / "Roaming" / "Lumivo"; }
    fs::path settingsFile() const { return dataFolder() / "settings.json"; }

    void start() {
        lumivo.emplace(profile.path());
        window = lumivo->waitForWindow(L"LumivoMainWindow", kAnswerLimit);
        ASSERT_NE(window, nullptr);
        page = FindWindowExW(window, nullptr, L"LumivoHomePage", nullptr);
        ASSERT_NE(page, nullptr);
    }
    HWND control(int id) const { return GetDlgItem(page, id); }
    bool enabled(int id) const { return IsWindowEnabled(control(id)) != FALSE; }
    // Asked by message: GetWindowText does not ask a window of another process for its text.
    std::wstring fieldText(int id) const {
        wchar_t text[64] = {};
        SendMessageW(FindWindowExW(control(id), nullptr, L"Edit", nullptr), WM_GETTEXT, 64,
                     reinterpret_cast<LPARAM>(text));
        return text;
    }
    void broadcastPolicyChange() const {
        ASSERT_TRUE(lumivo::testing::broadcastPolicyChange(window));
    }

    PolicyKeys policies;
    TempFolder profile;
    std::optional<LumivoProcess> lumivo;
    HWND window = nullptr;
    HWND page = nullptr;
};

// One row per policy whose effect shows on the page or in the registry; the others (no cursor
// nudge, the session limit, no updates, no crash reports, no rules) are proven on the engine,
// the page and the rules in-process.
TEST_F(PolicyProcessTest, EachPolicyFromEitherHiveLocksItsControl) {
    const struct {
        const char* what;
        HKEY hive;
        const wchar_t* name;
        DWORD value;
        int control;
        bool enabled;
    } cases[] = {
        {"no cursor nudge, machine", HKEY_LOCAL_MACHINE, L"DisableCursorNudge", 1, ids::kNudgeField,
         false},
        {"no cursor nudge, user", HKEY_CURRENT_USER, L"DisableCursorNudge", 1, ids::kNudgeField,
         false},
        {"start with Windows, machine", HKEY_LOCAL_MACHINE, L"StartWithWindows", 1,
         ids::kStartWithWindowsToggle, false},
        {"start with Windows, user", HKEY_CURRENT_USER, L"StartWithWindows", 1,
         ids::kStartWithWindowsToggle, false},
        {"a value out of range is not configured", HKEY_LOCAL_MACHINE, L"DisableCursorNudge", 7,
         ids::kNudgeField, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PolicyKeys::clear();
        PolicyKeys::set(c.hive, c.name, c.value);
        start();
        EXPECT_EQ(enabled(c.control), c.enabled);
        TearDown();
    }
}

TEST_F(PolicyProcessTest, StartWithWindowsIsForcedWithTheMachineWinningAndTheSettingKept) {
    PolicyKeys::set(HKEY_LOCAL_MACHINE, L"StartWithWindows", 1);
    PolicyKeys::set(HKEY_CURRENT_USER, L"StartWithWindows", 0);
    start();
    EXPECT_TRUE(waitUntil([] { return runValue().has_value(); }, kAnswerLimit));
    EXPECT_NE(runValue()->find(L"Lumivo.exe"), std::wstring::npos);
    EXPECT_FALSE(enabled(ids::kStartWithWindowsToggle));
    TearDown();
    EXPECT_EQ(nlohmann::json::parse(readBytes(settingsFile())).at("start_with_windows"), false);

    PolicyKeys::clear();
    PolicyKeys::set(HKEY_LOCAL_MACHINE, L"StartWithWindows", 0);
    PolicyKeys::set(HKEY_CURRENT_USER, L"StartWithWindows", 1);
    setRunValue();
    start();
    EXPECT_TRUE(waitUntil([] { return !runValue(); }, kAnswerLimit));
}

// A policy lifted while Lumivo was not running leaves the Run value as the policy made it; the
// next start, with no policy in force, makes it what the user's own setting says.
TEST_F(PolicyProcessTest, WithoutAPolicyAStartPutsTheUsersRunValueBack) {
    const std::wstring command = L"\"" + lumivoExePath() + L"\"";
    const struct {
        const char* what;
        const char* settings;
        std::optional<std::wstring> leftByPolicy, expected;
    } cases[] = {
        {"forced on, the user's off", R"({"onboarding_seen": true})", command, std::nullopt},
        {"forced off, the user's on", R"({"onboarding_seen": true, "start_with_windows": true})",
         std::nullopt, command},
        {"forced on, the user's on and hidden",
         R"({"onboarding_seen": true, "start_with_windows": true, "start_hidden": true})", command,
         command + L" --tray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(settingsFile(), c.settings);
        if (c.leftByPolicy) {
            setRunValue(*c.leftByPolicy);
        } else {
            deleteRunValue();
        }
        start();
        EXPECT_TRUE(waitUntil([&] { return runValue() == c.expected; }, kAnswerLimit))
            << "left: " << win32::narrow(runValue().value_or(L"(none)"));
        TearDown();
    }
}

TEST_F(PolicyProcessTest, TheMachinesNudgeRangeWinsOverTheUsers) {
    PolicyKeys::set(HKEY_LOCAL_MACHINE, L"AllowedNudgeIntervalMin", 45);
    PolicyKeys::set(HKEY_CURRENT_USER, L"AllowedNudgeIntervalMin", 90);
    start();
    EXPECT_EQ(fieldText(ids::kNudgeField), L"45") << "the setting's 20, within the range";
    EXPECT_TRUE(enabled(ids::kNudgeField));
}

TEST_F(PolicyProcessTest, APolicyRefreshAppliesWithoutARestart) {
    start();
    ASSERT_TRUE(enabled(ids::kNudgeField));
    ASSERT_TRUE(enabled(ids::kStartWithWindowsToggle));

    PolicyKeys::set(HKEY_LOCAL_MACHINE, L"DisableCursorNudge", 1);
    PolicyKeys::set(HKEY_CURRENT_USER, L"StartWithWindows", 1);
    EXPECT_TRUE(enabled(ids::kNudgeField)) << "read only when Windows says so";
    broadcastPolicyChange();
    EXPECT_TRUE(waitUntil([&] { return !enabled(ids::kNudgeField); }, kAnswerLimit));
    EXPECT_FALSE(enabled(ids::kStartWithWindowsToggle));
    EXPECT_TRUE(runValue());

    PolicyKeys::clear();
    broadcastPolicyChange();
    EXPECT_TRUE(waitUntil([&] { return enabled(ids::kNudgeField); }, kAnswerLimit));
    EXPECT_TRUE(enabled(ids::kStartWithWindowsToggle));
    EXPECT_FALSE(runValue()) << "the user's own setting (off) holds again";
}

}  // namespace
}  // namespace lumivo::testing
