// The history of a real Lumivo.exe, opened as a user opens it: from the tray menu, over the
// sessions its analytics.json holds, and closed with Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "lumivo_process.h"
#include "support/descendant_with_id.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
#include "ui/history/history_view.h"
#include "ui/home_page_ids.h"
#include "win32/wide_text.h"
#include "win32/windows_locale_formats.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Only bounds a hang: a healthy Lumivo answers at once.
constexpr auto kAnswerLimit = 30s;

// Asked across processes, as any other program asks: WM_GETTEXT.
std::wstring windowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

// Keyboard focus belongs to a thread's input queue, so the thread that owns the window is asked,
// which also works across processes. The size must be filled in first or the call fails; info
// starts zeroed, so a failed call yields null.
HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// A day and a time of day as the program writes them in English: in the user's locale, asked
// of Windows the way the program asks.
std::wstring dayShown(year_month_day date) {
    return win32::widen(win32::windowsLocaleFormats("en").day(date));
}

std::wstring timeShown(hours hour, minutes minute) {
    return win32::widen(win32::windowsLocaleFormats("en").time(hh_mm_ss<minutes>{hour + minute}));
}

// "Tue 11 Mar" and "2025-03-11" for the local day before today.
struct Day {
    std::wstring shown;
    std::string stored;
};

Day yesterday() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const local_days day =
        local_days{year{now.wYear} / month{now.wMonth} / std::chrono::day{now.wDay}} - days{1};
    const year_month_day date{day};
    char stored[16] = {};
    std::snprintf(stored, sizeof stored, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  unsigned(date.month()), unsigned(date.day()));
    return Day{dayShown(date), stored};
}

TEST(HistoryFromTheTray, ShowsTheRecordedSessionsAndClosesWithEscape) {
    const TempFolder profile;
    const fs::path dataDir = profile.path() / "AppData" / "Roaming" / "Lumivo";
    fs::create_directories(dataDir);
    const Day before = yesterday();
    // Local times without a zone, as the program writes them; the oldest has no source.
    const std::string history = R"({
  "sessions": [
    {"started_at": "2024-05-01T22:30:00.000", "ended_at": "2024-05-02T00:10:00.000", "minutes": 100},
    {"started_at": "2024-06-03T09:00:00.000", "ended_at": "2024-06-03T10:15:00.000", "minutes": 75,
     "source": "schedule"},
    {"started_at": ")" + before.stored +
                                R"(T10:00:00.000", "ended_at": ")" + before.stored +
                                R"(T12:00:00.000", "minutes": 120, "source": "app"}
  ]
})";
    writeBytes(dataDir / "analytics.json", history);
    writeBytes(dataDir / "settings.json", R"({"onboarding_seen": true})");

    LumivoProcess lumivo(profile.path());
    const HWND window = lumivo.waitForWindow(L"LumivoMainWindow", kAnswerLimit);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_HIDE);  // in the tray, as the history is usually opened

    // "History" is the item above "Quit", the last one.
    ASSERT_TRUE(chooseFromTrayMenu(window, {VK_UP, VK_UP}, lumivo.id())) << "no tray menu";
    HWND view = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            view = descendantWithId(window, page_ids::kHistoryView);
            return view && IsWindowVisible(view) && IsWindowVisible(window);
        },
        kAnswerLimit))
        << "the tray item did not show the window with the history";
    const HWND close = GetDlgItem(view, HistoryView::kCloseId);
    EXPECT_TRUE(waitUntil([&] { return focusOf(window) == close; }, kAnswerLimit))
        << "CLOSE has the keyboard";

    const std::wstring chart = windowText(GetDlgItem(view, HistoryView::kChartId));
    EXPECT_EQ(chart.rfind(L"Hours awake per day, last 14 days: ", 0), 0u);
    EXPECT_NE(chart.find(before.shown + L": 2 h 00 min"), std::wstring::npos) << "yesterday's bar";
    EXPECT_EQ(windowText(GetDlgItem(view, HistoryView::kLongestId)),
              L"Longest session: 2 h 00 min, " + before.shown);
    const std::wstring rows[] = {
        before.shown + L" " + timeShown(10h, 0min) + L" \u2013 " + timeShown(12h, 0min) +
            L" \u00B7 120 min \u00B7 app",
        dayShown(2024y / June / 3) + L" " + timeShown(9h, 0min) + L" \u2013 " +
            timeShown(10h, 15min) + L" \u00B7 75 min \u00B7 schedule",
        dayShown(2024y / May / 1) + L" " + timeShown(22h, 30min) + L" \u2013 " +
            dayShown(2024y / May / 2) + L" " + timeShown(0h, 10min) + L" \u00B7 100 min",
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(windowText(GetDlgItem(view, HistoryView::kFirstSessionRowId + i)), rows[i])
            << "row " << i;
    }

    pressKey(close, VK_ESCAPE);
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(view); }, kAnswerLimit))
        << "Escape did not close the history";
    EXPECT_TRUE(IsWindowVisible(window)) << "only the history closes";
    const HWND powerButton = descendantWithId(window, page_ids::kPowerButton);
    EXPECT_TRUE(waitUntil([&] { return focusOf(window) == powerButton; }, kAnswerLimit))
        << "the focus goes back to the page";

    ASSERT_TRUE(quitThroughTrayMenu(window, lumivo.id()));
    EXPECT_EQ(lumivo.waitForExit(kAnswerLimit), 0u);
    EXPECT_EQ(readBytes(dataDir / "analytics.json"), history) << "looking changes nothing";
}

}  // namespace
}  // namespace lumivo::testing
