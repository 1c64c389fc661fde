// The Options dialog of the real Lumivo.exe: opened from its tray menu, used with the keys a user
// presses, and what it leaves in settings.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "lumivo_process.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
#include "ui/home_page_ids.h"
#include "ui/options/options_ids.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace ids = options_ids;

// Only bounds a hang: a healthy Lumivo answers at once.
constexpr auto kAnswerLimit = 30s;

// The visible window inside `window` with this class and text.
HWND visibleDescendant(HWND window, const wchar_t* className, const wchar_t* text) {
    struct Search {
        const wchar_t* className;
        const wchar_t* text;
        HWND found;
    } search{className, text, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lp);
            wchar_t name[64] = {};
            wchar_t text[64] = {};
            GetClassNameW(child, name, 64);
            GetWindowTextW(child, text, 64);
            if (!IsWindowVisible(child) || wcscmp(name, search->className) != 0 ||
                wcscmp(text, search->text) != 0) {
                return TRUE;
            }
            search->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The window that has the keyboard in the thread of `window`.
HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus
                                                                              : nullptr;
}

class OptionsProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dataFolder());
        // A user who has seen the welcome already; every other setting has its default.
        writeBytes(settingsFile(), R"({"onboarding_seen": true})");
    }

    fs::path dataFolder() const { return profile.path() / "AppData" / "Roaming" / "Lumivo"; }
    fs::path settingsFile() const { return dataFolder() / "settings.json"; }

    // Waits until settings.json holds `value` under `key`.
    bool settingsHold(const char* key, const nlohmann::json& value) const {
        return waitUntil(
            [&] {
                try {
                    return nlohmann::json::parse(readBytes(settingsFile())).at(key) == value;
                } catch (const std::exception&) {
                    return false;  // not written yet
                }
            },
            kAnswerLimit);
    }

    // A key on whatever has the keyboard in Lumivo, then waits until `expected` has it.
    bool pressAndFocus(HWND window, UINT key, HWND expected) const {
        pressKey(focusOf(window), key);
        return waitUntil([&] { return focusOf(window) == expected; }, kAnswerLimit);
    }

    TempFolder profile;
};

TEST_F(OptionsProcessTest, TrayOptionsShowsTheDialogWhoseChangesAreSavedAtOnce) {
    LumivoProcess lumivo(profile.path());
    const HWND window = lumivo.waitForWindow(L"LumivoMainWindow", kAnswerLimit);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);  // hidden in the tray
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(window); }, kAnswerLimit));

    // From no selection up: Quit, History, then Options….
    ASSERT_TRUE(chooseFromTrayMenu(window, {VK_UP, VK_UP, VK_UP}, lumivo.id())) << "no tray menu";
    HWND options = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (options = visibleDescendant(window, L"LumivoDialog", L"Options")) != nullptr;
        },
        kAnswerLimit));
    EXPECT_TRUE(IsWindowVisible(window)) << "the window comes out of the tray with it";
    const HWND keepAwake = GetDlgItem(options, ids::kKeepAwakeChoice);
    const HWND pause = GetDlgItem(options, ids::kPauseChoice);
    const HWND nudgeOnlyWhenIdle = GetDlgItem(options, ids::kNudgeOnlyWhenIdleToggle);
    ASSERT_TRUE(waitUntil([&] { return focusOf(window) == keepAwake; }, kAnswerLimit));

    ASSERT_TRUE(pressAndFocus(window, VK_DOWN, pause));
    EXPECT_TRUE(settingsHold("lock_behavior", "pause"));
    ASSERT_TRUE(pressAndFocus(window, VK_TAB, GetDlgItem(options, ids::kLidWindowsChoice)));
    ASSERT_TRUE(pressAndFocus(window, VK_TAB, nudgeOnlyWhenIdle));
    pressKey(nudgeOnlyWhenIdle, VK_SPACE);
    EXPECT_TRUE(settingsHold("nudge_only_when_idle", true));

    const HWND powerButton = GetDlgItem(GetParent(options), page_ids::kPowerButton);  // the page's
    ASSERT_TRUE(pressAndFocus(window, VK_ESCAPE, powerButton)) << "back where the tray found it";
    EXPECT_FALSE(IsWindowVisible(options));

    ASSERT_TRUE(quitThroughTrayMenu(window, lumivo.id()));
    EXPECT_EQ(lumivo.waitForExit(kAnswerLimit), 0u);
    const auto saved = nlohmann::json::parse(readBytes(settingsFile()));
    EXPECT_EQ(saved.at("lock_behavior"), "pause");
    EXPECT_EQ(saved.at("nudge_only_when_idle"), true);
    EXPECT_EQ(saved.at("start_hidden"), false);
}

}  // namespace
}  // namespace lumivo::testing
