// Lumivo.exe hearing a lock, an unlock and a wake from sleep: the messages Windows sends its
// window, sent from outside as Windows would, and what the program then does seen from outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lumivo_process.h"
#include "support/default_settings_file.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
#include "ui/home_page_ids.h"
#include "win32/message_pump.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using win32::testing::pumpUntil;

// Only bounds a hang: a healthy Lumivo answers at once.
constexpr auto kAnswerLimit = 30s;

using UniqueHook = win32::Unique<HHOOK, &::UnhookWindowsHookEx>;

// Mouse moves injected by any process (Lumivo's nudges), as a low-level hook in this thread
// sees them while the thread pumps.
class InjectedMoves {
public:
    InjectedMoves() : _hook(SetWindowsHookExW(WH_MOUSE_LL, &record, GetModuleHandleW(nullptr), 0)) {
        _count = 0;
    }
    bool installed() const { return static_cast<bool>(_hook); }
    static int count() { return _count; }

private:
    static LRESULT CALLBACK record(int code, WPARAM message, LPARAM details) {
        const auto* move = reinterpret_cast<const MSLLHOOKSTRUCT*>(details);
        if (code == HC_ACTION && message == WM_MOUSEMOVE && (move->flags & LLMHF_INJECTED)) {
            ++_count;
        }
        return CallNextHookEx(nullptr, code, message, details);
    }

    static inline int _count = 0;
    UniqueHook _hook;
};

HWND powerButtonOf(HWND window) {
    struct Search {
        HWND found;
    } search{nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            if (GetDlgCtrlID(child) != page_ids::kPowerButton) return TRUE;
            reinterpret_cast<Search*>(lp)->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring textOf(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

class SessionEventsProcessTest : public ::testing::Test {
protected:
    // Starts Lumivo.exe with `lockBehavior`, a two-minute nudge interval (so that no regular
    // tick nudges while a test waits) and a session on.
    void startWithSession(const char* lockBehavior) {
        auto settings = nlohmann::ordered_json::parse(kDefaultSettingsFile);
        settings["interval_seconds"] = 120;
        settings["onboarding_seen"] = true;
        settings["lock_behavior"] = lockBehavior;
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "settings.json", std::ios::binary) << settings.dump(2);

        lumivo.emplace(profile.path());
        window = lumivo->waitForWindow(L"LumivoMainWindow", kAnswerLimit);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(chooseFromTrayMenu(window, {VK_DOWN, VK_DOWN}, lumivo->id()));  // "Toggle"
        powerButton = powerButtonOf(window);
        ASSERT_NE(powerButton, nullptr);
        ASSERT_TRUE(waitUntil([&] { return textOf(powerButton) == L"TURN OFF"; }, kAnswerLimit))
            << "the session did not start";
    }

    bool send(UINT message, WPARAM wp) {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(window, message, wp, 0, SMTO_NORMAL,
                                   static_cast<UINT>(kAnswerLimit / 1ms), &answer) != 0;
    }

    fs::path dataFolder() const { return profile.path() / "AppData" / "Roaming" / "Lumivo"; }

    std::size_t sessionsOnDisk() const {
        const fs::path file = dataFolder() / "analytics.json";
        if (!fs::exists(file)) return 0;
        return nlohmann::json::parse(readBytes(file)).at("sessions").size();
    }

    TempFolder profile;
    std::optional<LumivoProcess> lumivo;
    HWND window = nullptr;
    HWND powerButton = nullptr;
};

TEST_F(SessionEventsProcessTest, UnlockAndWakeNudgeAtOnce) {
    startWithSession("keep_awake");
    const InjectedMoves moves;
    ASSERT_TRUE(moves.installed());

    // Posted, not sent: Lumivo's SendInput waits for this thread's hook, which runs only while
    // the thread pumps.
    ASSERT_TRUE(PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0));
    ASSERT_TRUE(PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0));
    EXPECT_TRUE(pumpUntil([] { return InjectedMoves::count() >= 2; }, kAnswerLimit))
        << "unlock nudges: one unit right and back";

    const int afterUnlock = InjectedMoves::count();
    ASSERT_TRUE(PostMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0));
    EXPECT_TRUE(pumpUntil([&] { return InjectedMoves::count() >= afterUnlock + 2; }, kAnswerLimit))
        << "waking from sleep nudges";
    EXPECT_EQ(textOf(powerButton), L"TURN OFF") << "the session runs on";
    EXPECT_EQ(sessionsOnDisk(), 0u);
}

TEST_F(SessionEventsProcessTest, LockEndsTheSessionWhenToldToAndRecordsIt) {
    startWithSession("end");
    ASSERT_TRUE(send(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK));
    EXPECT_TRUE(waitUntil([&] { return textOf(powerButton) == L"TURN ON"; }, kAnswerLimit));
    EXPECT_EQ(sessionsOnDisk(), 1u) << "recorded like any other end";

    ASSERT_TRUE(send(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK));
    EXPECT_EQ(textOf(powerButton), L"TURN ON") << "an unlock does not bring it back";
}

}  // namespace
}  // namespace lumivo::testing
