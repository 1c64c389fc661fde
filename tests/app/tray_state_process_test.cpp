// The real Lumivo.exe as a user sees it from the notification area: the picture that Wine's
// tray shows for each state, and the card a hidden change brings up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/lumivo_command.h"
#include "support/file_bytes.h"
#include "support/taskbar_theme_value.h"
#include "support/temp_profile.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// Only bounds a hang.
constexpr auto kLimit = 30s;
constexpr WPARAM kToggleHotkeyId = 0x4C41;

// Wine's notification area: without a window manager, a window of its own.
HWND wineTray() { return FindWindowW(nullptr, L"Wine System Tray"); }

// What the tray window shows on the screen, as 32-bit pixels; empty while it has no size.
std::vector<std::uint32_t> trayPixels() {
    const HWND tray = wineTray();
    RECT shown{};
    if (!tray || !IsWindowVisible(tray) || !GetWindowRect(tray, &shown)) return {};
    const int width = shown.right - shown.left, height = shown.bottom - shown.top;
    if (width <= 0 || height <= 0) return {};
    const win32::WindowDc screen(nullptr);
    const win32::UniqueDc memory(CreateCompatibleDC(screen.get()));
    const win32::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, screen.get(), shown.left, shown.top, SRCCOPY);
    SelectObject(memory.get(), previous);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    GetDIBits(memory.get(), bitmap.get(), 0, height, pixels.data(), &format, DIB_RGB_COLORS);
    return pixels;
}

// The tray showing something other than `before`, read the same twice in a row: Wine repaints
// its window piece by piece, and a read in between sees half a picture.
std::vector<std::uint32_t> trayChangedFrom(const std::vector<std::uint32_t>& before = {}) {
    std::vector<std::uint32_t> last;
    waitUntil(
        [&] {
            std::vector<std::uint32_t> now = trayPixels();
            const bool settled = !now.empty() && now != before && now == last;
            last = std::move(now);
            return settled;
        },
        kLimit);
    return last;
}

// Whether the brand's amber, the colour of the open eye on a dark taskbar, shows in the tray.
bool showsAmber(const std::vector<std::uint32_t>& pixels) {
    return std::any_of(pixels.begin(), pixels.end(),
                       [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xF0A202; });
}

// The process's top-level window of the class, shown or not (`shown`: shown only).
HWND windowOf(DWORD process, const wchar_t* className, bool shown) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, className, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process && (!shown || IsWindowVisible(window))) return window;
    }
    return nullptr;
}

HWND mainWindowOf(DWORD process) { return windowOf(process, L"LumivoMainWindow", false); }
HWND noticeCardOf(DWORD process) { return windowOf(process, L"LumivoChangeNotice", true); }

void run(const TempFolder& profile, const char* command) {
    LumivoCommand started(profile.path(), {command});
    EXPECT_EQ(started.finish().exitCode, 0u) << command;
}

// One Lumivo.exe for the whole walk: hidden in the tray, it is turned on and off by commands and
// by the hotkey, and the taskbar goes light. Each step must reach the tray's picture.
TEST(TrayStateProcessTest, TheTraysPictureFollowsTheStateAndAHiddenHotkeyShowsACard) {
    clearTaskbarLight();
    const TempFolder profile;
    // The first-run dialog would bring the window back.
    const std::filesystem::path dataDir = profile.path() / "AppData" / "Roaming" / "Lumivo";
    std::filesystem::create_directories(dataDir);
    writeBytes(dataDir / "settings.json", R"({"onboarding_seen": true})");
    LumivoCommand lumivo(profile.path(), {"--tray"});
    lumivo.readOutput();
    HWND window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = mainWindowOf(lumivo.id())) != nullptr; }, kLimit));
    // Wine's tray shows once it holds an icon.
    const std::vector<std::uint32_t> off = trayChangedFrom();
    ASSERT_FALSE(off.empty()) << "no tray window";

    EXPECT_FALSE(showsAmber(off)) << "the closed eye is drawn in the taskbar's ink";
    run(profile, "--on");
    const std::vector<std::uint32_t> on = trayChangedFrom(off);
    EXPECT_TRUE(showsAmber(on)) << "--on opens the eye";
    EXPECT_EQ(noticeCardOf(lumivo.id()), nullptr) << "a command answers for itself";
    // Wine's tray draws a new icon over the old one without clearing it, so the off picture
    // shows over what the on picture left: it changes, but not back to what it was.
    run(profile, "--off");
    const std::vector<std::uint32_t> offAgain = trayChangedFrom(on);
    EXPECT_NE(offAgain, on) << "--off changes the picture";

    // The user is typing in a window of their own when the hotkey turns Lumivo on.
    const win32::UniqueWindow typing(CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 10, 60,
                                                     300, 200, nullptr, nullptr, nullptr, nullptr));
    ShowWindow(typing.get(), SW_SHOW);
    SetForegroundWindow(typing.get());
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == typing.get(); }, kLimit));
    PostMessageW(window, WM_HOTKEY, kToggleHotkeyId, 0);
    const std::vector<std::uint32_t> onAgain = trayChangedFrom(offAgain);
    EXPECT_TRUE(showsAmber(onAgain)) << "the hotkey opens the eye";
    HWND card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = noticeCardOf(lumivo.id())) != nullptr; }, kLimit));
    wchar_t text[128] = {};
    GetWindowTextW(card, text, 128);
    EXPECT_STREQ(text, L"Lumivo ON - until turned off");
    EXPECT_EQ(GetForegroundWindow(), typing.get()) << "the card never takes the focus";

    // Settings' light taskbar, and the broadcast Windows sends with it.
    setTaskbarLight(true);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                        SMTO_NORMAL, 30000, &answer);
    EXPECT_NE(trayChangedFrom(onAgain), onAgain) << "the light taskbar's picture";
    clearTaskbarLight();
    run(profile, "--quit");
    EXPECT_NE(lumivo.waitForExit(kLimit), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace
}  // namespace lumivo::testing
