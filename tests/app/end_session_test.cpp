// Windows signing the user out or shutting down while Lumivo.exe keeps the PC awake: the session
// must be in the history on disk by the time Windows may end the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "lumivo_process.h"
#include "support/descendant_with_id.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
#include "ui/home_page_ids.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Only bounds a hang: a healthy Lumivo answers at once.
constexpr auto kAnswerLimit = 30s;

std::wstring windowText(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// What the window answered, or none when it did not answer in time.
std::optional<LRESULT> sendAndWait(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wp, lp, SMTO_NORMAL,
                             static_cast<UINT>(std::chrono::milliseconds(kAnswerLimit).count()),
                             &answer)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(answer);
}

TEST(EndSessionTest, ASessionRunningAtSignOutIsOnDiskWhenEndSessionReturns) {
    const TempFolder profile;
    const fs::path historyFile =
        profile.path() / "AppData" / "Roaming" / "Lumivo" / "analytics.json";
    LumivoProcess lumivo(profile.path());
    const HWND window = lumivo.waitForWindow(L"LumivoMainWindow", kAnswerLimit);
    ASSERT_NE(window, nullptr);

    ASSERT_TRUE(chooseFromTrayMenu(window, {VK_DOWN, VK_DOWN}, lumivo.id()))  // "Toggle lumivo"
        << "no tray menu";
    const HWND powerButton = descendantWithId(window, page_ids::kPowerButton);
    ASSERT_NE(powerButton, nullptr);
    ASSERT_TRUE(waitUntil([&] { return windowText(powerButton) == L"TURN OFF"; }, kAnswerLimit))
        << "the session did not start";
    ASSERT_FALSE(fs::exists(historyFile)) << "no session has ended yet";

    const auto mayEnd = sendAndWait(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    ASSERT_TRUE(mayEnd);
    EXPECT_NE(*mayEnd, 0) << "Lumivo never holds up a sign-out";
    ASSERT_TRUE(sendAndWait(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF));

    // Read at once: from here on Windows may end the process at any moment.
    ASSERT_TRUE(fs::exists(historyFile)) << "the running session was lost";
    const auto history = nlohmann::json::parse(readBytes(historyFile));
    ASSERT_EQ(history.at("sessions").size(), 1u);
    EXPECT_EQ(lumivo.waitForExit(kAnswerLimit), 0u) << "the program quits with the session";
}

}  // namespace
}  // namespace lumivo::testing
