// Lumivo.exe used with the keyboard alone, as its own process: keys typed on the keyboard reach
// the focused window, and what they did is read where a user would see it (the settings file,
// the window's texts, the history).
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lumivo_process.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
#include "ui/home_page_ids.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Only bounds a hang: a healthy Lumivo answers at once.
constexpr auto kLimit = 60s;

struct Key {
    WORD code;
    bool shift = false;
};

// Pressed and released on the keyboard, in order, as Windows sees typing.
bool type(std::initializer_list<Key> keys) {
    std::vector<INPUT> events;
    const auto add = [&](WORD code, bool up) {
        INPUT event{};
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = code;
        event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        events.push_back(event);
    };
    for (const Key& key : keys) {
        if (key.shift) add(VK_SHIFT, false);
        add(key.code, false);
        add(key.code, true);
        if (key.shift) add(VK_SHIFT, true);
    }
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)) ==
           events.size();
}

HWND descendant(HWND window, const wchar_t* className, int id) {
    struct Search {
        const wchar_t* className;
        int id;
        HWND found;
    } search{className, id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lp);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (wcscmp(name, search->className) != 0 || !IsWindowVisible(child)) return TRUE;
            if (search->id != 0 && GetDlgCtrlID(child) != search->id) return TRUE;
            search->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring windowText(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

class KeyboardWalkTest : public ::testing::Test {
protected:
    fs::path dataFile(const char* name) const {
        return profile.path() / "AppData" / "Roaming" / "Lumivo" / name;
    }
    nlohmann::json settingsFile() const {
        try {
            return nlohmann::json::parse(readBytes(dataFile("settings.json")));
        } catch (const std::exception&) {
            return nlohmann::json::object();  // not written yet, or being replaced
        }
    }
    bool settingIs(const char* key, bool value) const {
        const nlohmann::json settings = settingsFile();
        return settings.contains(key) && settings[key] == value;
    }

    const TempFolder profile;
};

TEST_F(KeyboardWalkTest, AFirstRunIsFinishedAndASessionStartedWithTheKeyboardAlone) {
    LumivoProcess lumivo(profile.path());
    const HWND window = lumivo.waitForWindow(L"LumivoMainWindow", kLimit);
    ASSERT_NE(window, nullptr);
    HWND welcome = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (welcome = descendant(window, L"LumivoDialog", 0)); }, kLimit))
        << "the first run welcomes the user";
    SetForegroundWindow(window);

    // The welcome's actions are Privacy, Terms and GOT IT; the keyboard starts on GOT IT.
    ASSERT_TRUE(type({{VK_RETURN}}));
    ASSERT_TRUE(waitUntil([&] { return settingIs("onboarding_seen", true); }, kLimit));
    EXPECT_EQ(descendant(window, L"LumivoDialog", 0), nullptr);

    // Back on TURN ON: Nudge, Auto-off, Start with Windows, Battery auto-off, and Space.
    ASSERT_TRUE(type({{VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_SPACE}}));
    ASSERT_TRUE(waitUntil([&] { return settingIs("battery_auto_off_enabled", true); }, kLimit));
    EXPECT_TRUE(settingIs("start_with_windows", false)) << "the switch before it was passed by";

    // Shift+Tab four times, back to TURN ON, and Enter.
    const HWND power = descendant(window, L"LumivoFlatButton", page_ids::kPowerButton);
    ASSERT_NE(power, nullptr);
    ASSERT_TRUE(
        type({{VK_TAB, true}, {VK_TAB, true}, {VK_TAB, true}, {VK_TAB, true}, {VK_RETURN}}));
    ASSERT_TRUE(waitUntil([&] { return windowText(power) == L"TURN OFF"; }, kLimit));
    const HWND page = FindWindowExW(window, nullptr, L"LumivoHomePage", nullptr);
    const HWND powerLine = FindWindowExW(page, nullptr, L"LumivoTextLabel", nullptr);
    const HWND statusLine = FindWindowExW(page, powerLine, L"LumivoTextLabel", nullptr);
    EXPECT_EQ(windowText(statusLine).rfind(L"ON - Awake", 0), 0u) << "the status line";

    ASSERT_TRUE(quitThroughTrayMenu(window, lumivo.id()));
    ASSERT_EQ(lumivo.waitForExit(kLimit), 0u);
    const auto history = nlohmann::json::parse(readBytes(dataFile("analytics.json")));
    EXPECT_EQ(history.at("sessions").size(), 1u) << "the session the keyboard started";
}

}  // namespace
}  // namespace lumivo::testing
