#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <optional>

#include "app/lumivo_process.h"
#include "support/descendant_with_id.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
#include "ui/history/history_view.h"
#include "ui/home_page_ids.h"
#include "win32/common_controls_look.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// The screen scale that programs started from now on see: Windows' (and Wine's) LogPixels.
class ScopedScreenScale {
public:
    explicit ScopedScreenScale(DWORD dpi) {
        DWORD old = 0, size = sizeof old;
        if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &old, &size) ==
            ERROR_SUCCESS) {
            _old = old;
        }
        set(dpi);
    }
    ~ScopedScreenScale() {
        if (_old) {
            set(*_old);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
        }
    }

private:
    static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
    static constexpr const wchar_t* kValue = L"LogPixels";

    static void set(DWORD dpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof dpi);
    }

    std::optional<DWORD> _old;
};

// The file comctl32 is loaded from as the thread's activation context stands now, lower case.
std::wstring comctl32File() {
    const win32::UniqueModule comctl(LoadLibraryW(L"comctl32.dll"));
    if (!comctl) return L"(not loaded)";
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(comctl.get(), path, MAX_PATH);
    std::wstring loaded(path);
    CharLowerBuffW(loaded.data(), static_cast<DWORD>(loaded.size()));
    return loaded;
}

constexpr wchar_t kCommonControls6[] = L"microsoft.windows.common-controls_6595b64144ccf1df_6.0.";

// Whether the thread's activation context, as it stands, sends an EDIT to comctl32.
bool editComesFromCommonControls() {
    ACTCTX_SECTION_KEYED_DATA found{};
    found.cbSize = sizeof found;
    return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_WINDOW_CLASS_REDIRECTION,
                                    L"Edit", &found);
}

// This executable carries the program's manifests, so its process runs as the program does.
// (Wine makes every process per-monitor DPI aware, so only the common controls show here.)
TEST(ManifestTest, OnlyTheSystemDialogsGetCommonControls6) {
    EXPECT_FALSE(editComesFromCommonControls()) << "the process asks for comctl32's controls";
    const win32::CommonControlsLook look;
    EXPECT_TRUE(editComesFromCommonControls());
    const std::wstring underTheLook = comctl32File();
    EXPECT_NE(underTheLook.find(kCommonControls6), std::wstring::npos)
        << win32::narrow(underTheLook);
}

TEST(WindowDpiTest, WindowHasItsLogicalSizeInPixelsOfA150PercentScreen) {
    TempFolder profile;
    const auto data = profile.path() / "AppData" / "Roaming" / "Lumivo";
    std::filesystem::create_directories(data);
    std::ofstream(data / "settings.json") << R"({"onboarding_seen": true})";
    const ScopedScreenScale scale(144);

    LumivoProcess lumivo(profile.path());
    HWND window = lumivo.waitForWindow(L"LumivoMainWindow", 20s);
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 570);
    EXPECT_EQ(client.bottom, 930);

    ASSERT_TRUE(quitThroughTrayMenu(window, lumivo.id()));
    EXPECT_EQ(lumivo.waitForExit(10s), 0u);
}

// A left click of the mouse where a user sees the middle of `control`: it lands on whatever
// is there, and nowhere when that place is off the screen. The place rides in both events, not
// in a cursor set beforehand: Wine turns the pointer's earlier motion over Lumivo's window into
// a move of its own, which can arrive late and carry the cursor back to where it was.
void clickMiddleOf(HWND control) {
    RECT bounds{};
    GetWindowRect(control, &bounds);
    const POINT middle{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    if (!PtInRect(&screen, middle)) return;
    // Absolute places are in 1/65536ths of the screen; rounded up, they map back to the pixel.
    const auto normalised = [](LONG at, LONG origin, LONG extent) {
        return static_cast<LONG>(((at - origin) * 65536LL + extent - 1) / extent);
    };
    INPUT clicks[2]{};
    for (INPUT& click : clicks) {
        click.type = INPUT_MOUSE;
        click.mi.dx = normalised(middle.x, screen.left, screen.right - screen.left);
        click.mi.dy = normalised(middle.y, screen.top, screen.bottom - screen.top);
    }
    constexpr DWORD kAt = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    clicks[0].mi.dwFlags = kAt | MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = kAt | MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
}

POINT cursorNow() {
    POINT at{};
    GetCursorPos(&at);
    return at;
}

std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

// At every scale the whole window lies inside the work area, so its footer can be clicked; where
// the window fits at the monitor's scale, it has the size it is designed at.
TEST(WindowDpiTest, WindowFitsTheWorkAreaAndItsFooterAnswersClicksAtEveryScale) {
    TempFolder profile;
    const auto data = profile.path() / "AppData" / "Roaming" / "Lumivo";
    std::filesystem::create_directories(data);
    std::ofstream(data / "settings.json") << R"({"onboarding_seen": true})";

    for (const UINT dpi : {96u, 120u, 144u, 168u, 192u}) {
        SCOPED_TRACE("LogPixels " + std::to_string(dpi));
        const ScopedScreenScale scale(dpi);
        LumivoProcess lumivo(profile.path());
        HWND window = lumivo.waitForWindow(L"LumivoMainWindow", 20s);
        ASSERT_NE(window, nullptr);

        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        std::cout << "LogPixels " << dpi << ": window " << outer << ", client " << client.right
                  << " x " << client.bottom << ", work area " << work << "\n";
        EXPECT_TRUE(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
                    outer.bottom <= work.bottom);
        const SIZE designed{MulDiv(380, dpi, 96), MulDiv(620, dpi, 96)};
        const SIZE frame{outer.right - outer.left - client.right,
                         outer.bottom - outer.top - client.bottom};
        if (designed.cx + frame.cx <= work.right - work.left &&
            designed.cy + frame.cy <= work.bottom - work.top) {
            EXPECT_EQ(client.right, designed.cx);
            EXPECT_EQ(client.bottom, designed.cy);
        }

        const HWND history = descendantWithId(window, page_ids::kHistoryButton);
        ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(history) != FALSE; }, 20s));
        clickMiddleOf(history);
        HWND view = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] {
                view = descendantWithId(window, page_ids::kHistoryView);
                return view && IsWindowVisible(view);
            },
            20s))
            << "HISTORY did not answer";
        if (view) {
            const HWND close = GetDlgItem(view, HistoryView::kCloseId);
            clickMiddleOf(close);
            EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(view); }, 20s))
                << "CLOSE did not answer; the cursor is over control "
                << GetDlgCtrlID(WindowFromPoint(cursorNow()));
        }
        clickMiddleOf(descendantWithId(window, page_ids::kQuitButton));
        EXPECT_EQ(lumivo.waitForExit(20s), 0u) << "QUIT did not answer";
    }
}

}  // namespace
}  // namespace lumivo::testing
