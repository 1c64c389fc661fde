#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "app/lumivo_process.h"
#include "support/temp_profile.h"
#include "support/tray_menu_driver.h"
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

// This executable carries the program's manifest, so its process runs as the program does.
// (Wine makes every process per-monitor DPI aware, so only the common controls show here.)
TEST(ManifestTest, BindsCommonControls6) {
    const win32::UniqueModule comctl(LoadLibraryW(L"comctl32.dll"));
    ASSERT_TRUE(comctl);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(comctl.get(), path, MAX_PATH);
    std::wstring loaded(path);
    CharLowerBuffW(loaded.data(), static_cast<DWORD>(loaded.size()));
    EXPECT_NE(loaded.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << win32::narrow(loaded);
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

}  // namespace
}  // namespace lumivo::testing
