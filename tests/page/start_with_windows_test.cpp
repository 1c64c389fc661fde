// The page's "Start with Windows" toggle over the user's real Run key (in the tests' own Wine
// prefix or user): what the registry, the settings file and the toggle show, also when the key
// or the data folder refuses the change.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "support/accessible_reading.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"
#include "ui/options/options_ids.h"
#include "win32/executable_path.h"
#include "win32/message_pump.h"
#include "win32/startup_service.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::StartupService;
using win32::testing::pumpUntil;
namespace ids = page_ids;

// The user's "Lumivo" Run value, or none.
std::optional<std::wstring> runValue() {
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, StartupService::kRunKey, StartupService::kValueName,
                     RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

void deleteRunValue() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, StartupService::kRunKey, StartupService::kValueName);
}

// The user's Run key as a policy can leave it: everyone may read it, nobody may change it. Its
// own access list comes back when this goes.
class ReadOnlyRunKey {
public:
    ReadOnlyRunKey() {
        HKEY opened = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, StartupService::kRunKey, 0, nullptr, 0,
                            READ_CONTROL | WRITE_DAC, nullptr, &opened, nullptr) != ERROR_SUCCESS) {
            return;
        }
        _key.reset(opened);
        DWORD size = 0;
        RegGetKeySecurity(_key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
        _original.resize(size);
        if (RegGetKeySecurity(_key.get(), DACL_SECURITY_INFORMATION, _original.data(), &size) !=
            ERROR_SUCCESS) {
            _original.clear();
            return;
        }
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof sid;
        alignas(ACL) BYTE aclBuffer[128];
        auto* acl = reinterpret_cast<ACL*>(aclBuffer);
        SECURITY_DESCRIPTOR descriptor;
        _inForce =
            CreateWellKnownSid(WinWorldSid, nullptr, sid, &sidSize) &&
            InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
            AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, sid) &&
            InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
            RegSetKeySecurity(_key.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    }
    ~ReadOnlyRunKey() {
        if (!_original.empty()) {
            RegSetKeySecurity(_key.get(), DACL_SECURITY_INFORMATION, _original.data());
        }
    }
    ReadOnlyRunKey(const ReadOnlyRunKey&) = delete;
    ReadOnlyRunKey& operator=(const ReadOnlyRunKey&) = delete;

    bool inForce() const { return _inForce; }

private:
    win32::UniqueKey _key;
    std::vector<BYTE> _original;  // a self-relative security descriptor
    bool _inForce = false;
};

// What the pill shows, read from its picture: true when its track has the accent colour, false
// when it has the off colour, none while it moves between them.
std::optional<bool> pillShowsOn(HWND pill) {
    const win32::UniqueDc dc(CreateCompatibleDC(nullptr));
    const win32::UniqueBitmap bitmap(CreateBitmap(64, 28, 1, 32, nullptr));
    const HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
    SendMessageW(pill, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    const COLORREF track = GetPixel(dc.get(), 32, 2);  // above the knob and the label
    SelectObject(dc.get(), previous);
    const auto rgb = [](std::uint32_t argb) {
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    };
    if (track == rgb(Brand::accent)) return true;
    if (track == rgb(Brand::pillOffTrack)) return false;
    return std::nullopt;
}

// Leaves the user's Run value as it found it: absent.
template <class Fixture>
class WithRunValue : public Fixture {
protected:
    void SetUp() override {
        deleteRunValue();
        Fixture::SetUp();
    }
    void TearDown() override {
        Fixture::TearDown();
        deleteRunValue();
    }

    bool toggleShows(bool on) {
        HWND pill = this->control(ids::kStartWithWindowsToggle);
        return pumpUntil([&] { return pillShowsOn(pill) == on; }, 2s);
    }
    // Still showing `on` once a change would have had time to move the pill.
    bool toggleStays(bool on) {
        win32::testing::pumpFor(300ms);
        return pillShowsOn(this->control(ids::kStartWithWindowsToggle)) == on;
    }
};

// The Run value as Start with Windows writes it for this executable.
std::wstring runCommand(bool startHidden) {
    return L"\"" + win32::executablePath().native() + L"\"" + (startHidden ? L" --tray" : L"");
}

using StartWithWindowsTest = WithRunValue<DataFolderTest>;
using StartWithWindowsOnFullDiskTest = WithRunValue<FullDiskTest>;

TEST_F(StartWithWindowsTest, SwitchingWritesTheRunValueAndSavesTheSetting) {
    openPage();
    EXPECT_TRUE(toggleShows(false));

    click(ids::kStartWithWindowsToggle);
    EXPECT_EQ(runValue(), L"\"" + win32::executablePath().native() + L"\"");
    EXPECT_TRUE(settingsOnDisk().startWithWindows);
    EXPECT_TRUE(toggleShows(true));

    click(ids::kStartWithWindowsToggle);
    EXPECT_EQ(runValue(), std::nullopt);
    EXPECT_FALSE(settingsOnDisk().startWithWindows);
    EXPECT_TRUE(toggleShows(false));
    EXPECT_TRUE(dialogs().empty());
}

// A registry that refuses the delete although the key opened for writing, as a security
// product's registry filter can.
LSTATUS WINAPI refuseDelete(HKEY, LPCWSTR) { return ERROR_ACCESS_DENIED; }

struct RunKeyRefusal {
    const char* name;
    bool wasOn;
    bool readOnlyKey;  // otherwise the key opens and only the delete is refused
    const wchar_t* notice;
};

class RunKeyRefusalTest : public StartWithWindowsTest,
                          public ::testing::WithParamInterface<RunKeyRefusal> {};

TEST_P(RunKeyRefusalTest, ShowsTheRegistryErrorAndChangesNothing) {
    const bool wasOn = GetParam().wasOn;
    StartupService().setEnabled(wasOn);
    settings.settings.startWithWindows = wasOn;
    settings.save();
    openPage();
    std::optional<ReadOnlyRunKey> readOnly;
    if (GetParam().readOnlyKey) {
        readOnly.emplace();
        ASSERT_TRUE(readOnly->inForce());
    } else {
        startup = StartupService(HKEY_CURRENT_USER, win32::executablePath(), refuseDelete);
    }

    click(ids::kStartWithWindowsToggle);

    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogText(dialogs()[0]), GetParam().notice);
    EXPECT_EQ(runValue().has_value(), wasOn);
    EXPECT_EQ(settings.settings.startWithWindows, wasOn);
    EXPECT_EQ(settingsOnDisk().startWithWindows, wasOn);
    timers.advance(1s);  // the page's own rebuild
    EXPECT_TRUE(toggleStays(wasOn)) << "the toggle keeps its old state";
    clickDialogAction(dialogs()[0], 1);
    EXPECT_TRUE(dialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(
    RunKey, RunKeyRefusalTest,
    ::testing::Values(
        RunKeyRefusal{"ReadOnlySwitchingOn", false, true, L"Bad state: Cannot open Run key (5)"},
        RunKeyRefusal{"ReadOnlySwitchingOff", true, true, L"Bad state: Cannot open Run key (5)"},
        RunKeyRefusal{"DeleteRefused", true, false, L"Bad state: Cannot delete Run value (5)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartWithWindowsOnFullDiskTest, AnUnwritableSettingsFileShowsItsErrorAfterTheRunValue) {
    openPage();
    const FullDisk full(tinyDisk);
    click(ids::kStartWithWindowsToggle);

    EXPECT_TRUE(runValue()) << "the Run value was written before the save";
    EXPECT_TRUE(settings.settings.startWithWindows);
    EXPECT_FALSE(settingsOnDisk().startWithWindows) << "the file keeps the old value";
    ASSERT_EQ(dialogs().size(), 1u);
    const std::wstring text = dialogText(dialogs()[0]);
    EXPECT_NE(text.find(L"settings.json"), std::wstring::npos) << text;
    EXPECT_TRUE(toggleStays(false)) << "not rebuilt by the failed handler";
    timers.advance(1s);
    EXPECT_TRUE(toggleShows(true)) << "the page's next rebuild shows the new state";
    EXPECT_TRUE(unhandledErrors.empty()) << "the dialog handled it";
}

// Start hidden, a switch of the Options dialog, decides whether the Run value starts Lumivo in
// the tray; it is written only while Start with Windows is on.
TEST_F(StartWithWindowsTest, StartHiddenAddsTheTrayArgumentWhicheverSwitchChanges) {
    openPage();
    page->openOptions();
    const HWND startHidden = dialogControl(options_ids::kStartHiddenToggle);
    ASSERT_NE(startHidden, nullptr);
    const struct {
        const char* what;
        HWND toggle;
        std::optional<std::wstring> runValue;
    } steps[] = {
        {"start hidden while Start with Windows is off", startHidden, std::nullopt},
        {"start with Windows", control(ids::kStartWithWindowsToggle), runCommand(true)},
        {"start shown", startHidden, runCommand(false)},
        {"start hidden", startHidden, runCommand(true)},
        {"not with Windows", control(ids::kStartWithWindowsToggle), std::nullopt},
        {"start shown while Start with Windows is off", startHidden, std::nullopt},
        {"start with Windows again", control(ids::kStartWithWindowsToggle), runCommand(false)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        click(step.toggle);
        EXPECT_EQ(runValue(), step.runValue);
        EXPECT_EQ(settingsOnDisk(), settings.settings) << "saved at once";
    }
    EXPECT_TRUE(dialogs().size() == 1u) << "no notice on the way";
}

TEST_F(StartWithWindowsTest, ARunKeyThatRefusesLeavesStartHiddenAsItWas) {
    StartupService().setEnabled(true);
    settings.settings.startWithWindows = true;
    settings.save();
    openPage();
    page->openOptions();
    const HWND startHidden = dialogControl(options_ids::kStartHiddenToggle);
    const ComApartment com;
    ASSERT_TRUE(com.entered());
    {
        const ReadOnlyRunKey readOnly;
        ASSERT_TRUE(readOnly.inForce());
        click(startHidden);
    }

    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(dialogText(dialogs()[1]), L"Bad state: Cannot open Run key (5)");
    EXPECT_EQ(runValue(), runCommand(false));
    EXPECT_FALSE(settings.settings.startHidden);
    EXPECT_FALSE(settingsOnDisk().startHidden);
    EXPECT_FALSE(readsChecked(startHidden)) << "the switch shows what is stored";
}

TEST_F(StartWithWindowsOnFullDiskTest, AStartHiddenThatCannotBeSavedPutsTheRunValueBack) {
    StartupService().setEnabled(true);
    settings.settings.startWithWindows = true;
    settings.save();
    openPage();
    page->openOptions();
    const HWND startHidden = dialogControl(options_ids::kStartHiddenToggle);
    const ComApartment com;
    ASSERT_TRUE(com.entered());
    {
        const FullDisk full(tinyDisk);
        click(startHidden);
    }

    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_NE(dialogText(dialogs()[1]).find(L"Could not save settings: "), std::wstring::npos);
    EXPECT_EQ(runValue(), runCommand(false)) << "Windows would start Lumivo hidden otherwise";
    EXPECT_FALSE(settings.settings.startHidden);
    EXPECT_FALSE(settingsOnDisk().startHidden);
    EXPECT_FALSE(readsChecked(startHidden));
}

}  // namespace
}  // namespace lumivo::testing
