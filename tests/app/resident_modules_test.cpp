// What Lumivo holds while it waits hidden in the tray, as the system lists it: none of the
// libraries that only an update check, a download, a crash report, a rule, a system dialog or a
// drawn page need, and none of the C++ library's locales in the executable itself.
#include <windows.h>
// clang-format off
#include <psapi.h>
#include <tlhelp32.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>

#include "lumivo_process.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 60s;

// Lower case, without ".dll".
std::set<std::wstring> loadedModules(HANDLE process) {
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL)) {
        ADD_FAILURE() << "EnumProcessModulesEx failed (" << GetLastError() << ")";
        return {};
    }
    std::set<std::wstring> names;
    for (DWORD i = 0; i < std::min<DWORD>(bytes / sizeof(HMODULE), 1024); ++i) {
        wchar_t name[MAX_PATH] = {};
        if (!GetModuleBaseNameW(process, modules[i], name, MAX_PATH)) continue;
        std::wstring lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        if (lower.ends_with(L".dll")) lower.resize(lower.size() - 4);
        names.insert(lower);
    }
    return names;
}

// Whether a Lumivo.exe that `parent` started still runs: the update check's child. (Wine's
// desktop process is the child of whichever program first opened a window in the prefix.)
bool hasRunningLumivoChild(DWORD parent) {
    const win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"Lumivo.exe") == 0) {
            return true;
        }
    }
    return false;
}

TEST(ResidentModules, HiddenInTheTrayNoNetworkTlsOrImagingLibraryIsLoaded) {
    TempFolder profile;
    // A user who has met the program: its start-up update check runs at once.
    const std::filesystem::path dataDir = profile.path() / "AppData" / "Roaming" / "Lumivo";
    std::filesystem::create_directories(dataDir);
    writeBytes(dataDir / "settings.json", R"({"onboarding_seen": true})");
    LumivoProcess lumivo(profile.path(), {}, {L"--tray"});
    ASSERT_EQ(WaitForInputIdle(lumivo.handle(), 60'000), 0u) << "it did not start";
    // Its commands are answered once its start-up has run, the update check included.
    LumivoProcess status(profile.path(), {}, {L"--status"});
    ASSERT_NE(status.waitForExit(kStartLimit), static_cast<DWORD>(STILL_ACTIVE));
    ASSERT_TRUE(waitUntil([&] { return !hasRunningLumivoChild(lumivo.id()); }, kStartLimit))
        << "the update check's child did not end";

    const std::set<std::wstring> loaded = loadedModules(lumivo.handle());
    ASSERT_TRUE(loaded.count(L"user32")) << "the list is not the process's";
    const struct {
        const wchar_t* module;
        const char* why;
    } unwanted[] = {
        {L"winhttp", "the HTTP stack"},
        {L"webio", "the HTTP stack"},
        {L"jsproxy", "the HTTP stack's proxy scripts"},
        {L"crypt32", "certificates"},
        {L"secur32", "the security packages that carry TLS"},
        {L"schannel", "TLS"},
        {L"ncrypt", "TLS keys"},
        {L"ncryptsslp", "TLS"},
        {L"rsaenh", "a TLS crypto provider"},
        // Only the update's digest needs it; under Wine it brings the TLS library with it.
        {L"bcrypt", "digests"},
        {L"gdiplus", "an imaging library"},
        {L"windowscodecs", "decoding images"},
        // Only the system's own dialogs are shown with the common controls.
        {L"comctl32", "the common controls"},
        {L"dbghelp", "walking a crashed stack"},
        {L"iphlpapi", "the network counters of the activity rule"},
    };
    for (const auto& [module, why] : unwanted) {
        EXPECT_FALSE(loaded.count(module))
            << win32::narrow(module) << " is loaded: " << why << " must not stay resident";
    }
}

// The page draws its round shapes, translucent layers and logo with GDI alone, and its text
// fields are the system's plain EDIT: showing it loads no imaging library and no common controls.
TEST(ResidentModules, ShownAndPaintedNoImagingLibraryIsLoaded) {
    TempFolder profile;
    const std::filesystem::path dataDir = profile.path() / "AppData" / "Roaming" / "Lumivo";
    std::filesystem::create_directories(dataDir);
    writeBytes(dataDir / "settings.json", R"({"onboarding_seen": true})");
    LumivoProcess lumivo(profile.path(), {}, {});
    ASSERT_NE(lumivo.waitForWindow(L"LumivoMainWindow", kStartLimit), nullptr);
    // Idle with its window up: its first frame has been painted.
    ASSERT_EQ(WaitForInputIdle(lumivo.handle(), 60'000), 0u);
    LumivoProcess status(profile.path(), {}, {L"--status"});
    ASSERT_NE(status.waitForExit(kStartLimit), static_cast<DWORD>(STILL_ACTIVE));

    const std::set<std::wstring> loaded = loadedModules(lumivo.handle());
    ASSERT_TRUE(loaded.count(L"user32")) << "the list is not the process's";
    for (const wchar_t* module : {L"gdiplus", L"windowscodecs", L"comctl32"}) {
        EXPECT_FALSE(loaded.count(module)) << win32::narrow(module) << " is loaded";
    }
}

// Under Wine nearly every page of the executable is resident once it runs, so whatever it links
// is held. std::filesystem and the iostreams bring all of the C++ locales, some 800 KB; the
// program's paths and files are its own.
TEST(ResidentModules, TheExecutableLinksNoCppLocales) {
    const std::string image = readBytes(lumivoExePath());
    ASSERT_GT(image.size(), 100'000u);
    EXPECT_EQ(image.find("NSt6locale5facetE"), std::string::npos)
        << "std::locale::facet is linked into Lumivo.exe";
}

}  // namespace
}  // namespace lumivo::testing
