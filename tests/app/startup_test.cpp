/*
 * Starts the real Lumivo.exe on an empty profile folder and checks from outside what the start
 * leads to: a window or a message box, files in the data folder, an exit code. Each test prepares
 * the profile before it constructs the LumivoProcess, because the program meets that state while
 * it starts. A wait of 0ms asks how things stand at that moment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lumivo_process.h"
#include "support/tray_menu_driver.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kStartLimit = 60s;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs side by side apart, the test name the tests within one
        // run.
        profile = fs::temp_directory_path() /
                  ("lumivo-startup-" + std::to_string(GetCurrentProcessId()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run with the same process id may have left its folder; a missing one is no
        // error here.
        fs::remove_all(profile);
        fs::create_directories(profile);
    }
    // The LumivoProcess is a local of the test body, so it is destroyed before this runs.
    void TearDown() override { fs::remove_all(profile); }

    fs::path dataFolder() const { return profile / "AppData" / "Roaming" / "Lumivo"; }

    fs::path profile;
};

TEST_F(StartupTest, FirstRunShowsTheFixedCentredWindowAndWritesDefaults) {
    LumivoProcess lumivo(profile);
    HWND window = lumivo.waitForWindow(L"LumivoMainWindow", kStartLimit);
    ASSERT_NE(window, nullptr);

    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    EXPECT_STREQ(title, L"Lumivo");

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 380);
    EXPECT_EQ(client.bottom, 620);

    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the window must not be resizable";
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << "needs a taskbar button";

    RECT frame{}, workArea{};
    GetWindowRect(window, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // Halving whole pixels can lose one: a frame 397 wide in a work area of 1920 spans 761 to
    // 1158, which gives 959 against 960.
    EXPECT_NEAR((frame.left + frame.right) / 2, (workArea.left + workArea.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (workArea.top + workArea.bottom) / 2, 1);

    // Sizing the window by hand is refused too.
    SetWindowPos(window, nullptr, 0, 0, 800, 900, SWP_NOMOVE | SWP_NOZORDER);
    RECT after{};
    GetWindowRect(window, &after);
    EXPECT_EQ(after.right - after.left, frame.right - frame.left);
    EXPECT_EQ(after.bottom - after.top, frame.bottom - frame.top);

    EXPECT_TRUE(fs::exists(dataFolder() / "settings.json"));
    EXPECT_FALSE(fs::exists(dataFolder() / "analytics.json")) << "no session, no history file";

    // The close button only hides the window; the program ends through its tray menu.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(window); }, 30s));
    // IsWindowVisible is also false for a window that no longer exists, so this tells hiding from
    // exiting.
    EXPECT_EQ(lumivo.waitForExit(0ms), static_cast<DWORD>(STILL_ACTIVE));
    ASSERT_TRUE(quitThroughTrayMenu(window, lumivo.id()));
    EXPECT_EQ(lumivo.waitForExit(30s), 0u);
}

// TMP and TEMP name a folder that has gone (a deleted Temp folder, a RAM disk no longer there):
// the program starts all the same, and an update makes the folder when it needs it.
TEST_F(StartupTest, AMissingTemporaryFolderDoesNotKeepTheProgramFromStarting) {
    const std::wstring gone = (profile / "gone" / "Temp").wstring();
    LumivoProcess lumivo(profile, {{L"TMP", gone}, {L"TEMP", gone}});
    HWND window = lumivo.waitForWindow(L"LumivoMainWindow", kStartLimit);
    if (!window) {
        // Message boxes have this class; the text of one explains the failure.
        const HWND box = lumivo.waitForWindow(L"#32770", 0ms);
        FAIL() << "no window; " << (box ? win32::narrow(staticTextsOf(box)) : "no message");
    }
    EXPECT_EQ(lumivo.waitForExit(0ms), static_cast<DWORD>(STILL_ACTIVE));
}

TEST_F(StartupTest, DataFolderThatCannotBeCreatedIsNamedInAMessageBox) {
    // A file where the AppData folder should be: the data folder cannot exist.
    std::ofstream(profile / "AppData") << "not a folder";

    LumivoProcess lumivo(profile);
    HWND box = lumivo.waitForWindow(L"#32770", kStartLimit);
    ASSERT_NE(box, nullptr) << "start-up must not end silently";
    const std::wstring message = staticTextsOf(box);
    EXPECT_NE(message.find(L"data folder"), std::wstring::npos) << win32::narrow(message);
    EXPECT_NE(message.find(L"Lumivo"), std::wstring::npos);
    // Only the last part of the path is compared, since Windows can spell the folders before it
    // differently, as with short names.
    EXPECT_NE(message.find(profile.filename().wstring()), std::wstring::npos)
        << "the message names the folder";

    // Stands for a click on OK; posting does not wait for the box to close.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(lumivo.waitForExit(10s), 1u);
    EXPECT_EQ(lumivo.waitForWindow(L"LumivoMainWindow", 0ms), nullptr);
}

}  // namespace
}  // namespace lumivo::testing
