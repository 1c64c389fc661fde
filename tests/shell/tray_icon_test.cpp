#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/lumivo_process.h"
#include "app/tray_picture_icon.h"
#include "shell_fixture.h"
#include "support/icon_pixels.h"
#include "support/taskbar_theme_value.h"
#include "support/tray_menu_driver.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpUntil;

// The items of a menu as the user reads them; "-" for a separator.
std::vector<std::wstring> labelsOf(HMENU menu) {
    std::vector<std::wstring> labels;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, position, TRUE, &item);
        wchar_t text[64] = {};
        GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
        labels.push_back(item.fType & MFT_SEPARATOR ? L"-" : text);
    }
    return labels;
}

// Whether `thread` tracks a menu: only then does the menu take the mouse. A click that comes
// while the menu is visible but not yet tracking goes to whatever lies under the cursor.
bool tracksAMenu(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE);
}

// Right-clicks the tray icon and, while the menu is up, lets `user` act on the menu window from
// another thread, as a person would. True when the menu then closed by itself; a menu left open
// is escaped, so that a failing test does not hang in the menu's loop.
template <class User>
bool rightClickTrayIcon(HWND owner, User user) {
    std::atomic<bool> done = false;
    bool closed = false;
    const DWORD shell = GetCurrentThreadId();
    std::thread person([&] {
        HWND menu = nullptr;
        if (waitUntil([&] { return (menu = shownPopupMenu()) != nullptr && tracksAMenu(shell); },
                      5s)) {
            user(menu);
            closed = waitUntil([&] { return !IsWindowVisible(menu); }, 3s);
            if (!closed) {
                pressKey(menu, VK_ESCAPE);
                pressKey(menu, VK_ESCAPE);
            }
        }
        done = true;
    });
    postTrayRightClick(owner);
    pumpUntil([&] { return done.load(); }, 15s);
    person.join();
    return closed;
}

TEST_F(ShellTest, RightClickShowsTheMenuAndTheChosenItemRuns) {
    startShell();
    SendMessageW(window, WM_CLOSE, 0, 0);

    std::vector<std::wstring> labels;
    const bool closed = rightClickTrayIcon(window, [&](HWND menu) {
        labels = labelsOf(reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0)));
        pressKey(menu, VK_DOWN);  // "Show"
        pressKey(menu, VK_DOWN);  // "Toggle lumivo"
        pressKey(menu, VK_RETURN);
    });

    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Show", L"Toggle lumivo", L"-", L"Turn on 30 min",
                                                 L"Turn on 1 hour", L"Turn on until off", L"-",
                                                 L"Options\u2026", L"History", L"Quit"}));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(pumpUntil([&] { return service.isOn(); })) << "the choice reaches the handler";
}

TEST_F(ShellTest, MenuClosesOnAClickElsewhereAndRunsNothing) {
    startShell();
    SendMessageW(window, WM_CLOSE, 0, 0);

    const bool closed = rightClickTrayIcon(window, [&](HWND menu) {
        RECT shown{};
        GetWindowRect(menu, &shown);
        // A click well below and right of the menu, on the empty desktop.
        SetCursorPos(shown.right + 200, shown.bottom + 200);
        INPUT click[2] = {};
        click[0].type = click[1].type = INPUT_MOUSE;
        click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, click, sizeof(INPUT));
    });

    EXPECT_TRUE(closed);
    win32::testing::pumpFor(200ms);
    EXPECT_FALSE(service.isOn());
    EXPECT_FALSE(windowShown());
    EXPECT_TRUE(IsWindow(window));
}

// The notification area as it is at sign-in, before Explorer takes icons: the first adds fail.
int addsToRefuse = 0;

BOOL WINAPI explorerNotReadyYet(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_ADD && addsToRefuse > 0) {
        --addsToRefuse;
        return FALSE;
    }
    return Shell_NotifyIconW(message, data);
}

win32::UniqueIcon offPicture(UINT dpi) { return trayIconFor(GlanceState::off, dpi); }

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.reset(CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                    nullptr, nullptr, nullptr));
        ASSERT_TRUE(owner);
    }

    win32::Dispatcher dispatcher;
    win32::UniqueWindow owner;
};

TEST_F(TrayIconTest, AddIsRetriedUntilTheNotificationAreaTakesTheIcon) {
    addsToRefuse = 2;
    TrayIcon icon(owner.get(), dispatcher, offPicture, L"Lumivo", explorerNotReadyYet);
    EXPECT_FALSE(trayHasIcon(owner.get()));

    EXPECT_TRUE(pumpUntil([&] { return trayHasIcon(owner.get()); }, 10s));
    EXPECT_EQ(addsToRefuse, 0);
}

TEST_F(TrayIconTest, IconLeavesTheNotificationAreaWithItsOwner) {
    {
        TrayIcon icon(owner.get(), dispatcher, offPicture, L"Lumivo");
        ASSERT_TRUE(trayHasIcon(owner.get()));
    }
    EXPECT_FALSE(trayHasIcon(owner.get()));
}

struct ImageCase {
    UINT dpi;
    int pixels;
};

class TrayImageTest : public ::testing::TestWithParam<ImageCase> {};

// Each state's picture is drawn at the small-icon size of the scale, its alpha kept, in the
// colours of the taskbar's mode, which follow the registry value at once.
TEST_P(TrayImageTest, HasTheSmallIconSizeOfTheDpiAndThePicturesPixels) {
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light taskbar" : "dark taskbar");
        setTaskbarLight(light);
        const TrayColors colors = light ? TrayColors::forLightTaskbar()
                                        : TrayColors::forDarkTaskbar();
        for (const GlanceState state : {GlanceState::off, GlanceState::on, GlanceState::onByRule,
                                        GlanceState::paused}) {
            const auto icon = trayIconFor(state, GetParam().dpi);
            int width = 0;
            const std::vector<std::uint32_t> pixels = pixelsOf(icon.get(), width);
            EXPECT_EQ(width, GetParam().pixels);
            EXPECT_EQ(pixels, drawTrayPicture(state, colors, GetParam().pixels).pixels)
                << "state " << static_cast<int>(state);
        }
    }
    clearTaskbarLight();
}

INSTANTIATE_TEST_SUITE_P(Scales, TrayImageTest,
                         ::testing::Values(ImageCase{96, 16}, ImageCase{120, 20},
                                           ImageCase{144, 24}, ImageCase{192, 32}),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

}  // namespace
}  // namespace lumivo::testing
