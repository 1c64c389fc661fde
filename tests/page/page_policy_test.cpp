// The real page under an organisation's policies: which controls lock or narrow, what screen
// readers and the painted line say about them, the Run value forced both ways, the nudge range,
// and no update check or offer while updates are the organisation's.
#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "support/fake_http_client.h"
#include "support/recording_launcher.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/options/options_ids.h"
#include "ui/update_flow.h"
#include "win32/bcrypt_sha256.h"
#include "win32/executable_path.h"
#include "win32/startup_service.h"
#include "win32/system_library.h"

namespace lumivo::testing {
namespace {

namespace ids = page_ids;
using win32::StartupService;

constexpr const wchar_t* kManaged = L"Managed by your organization";

// A policy number in the form the policy reader takes, so tests can set policies without writing
// them to the registry.
RawPolicyValue dword(std::uint32_t value) { return {true, value, "REG_DWORD"}; }

// Reads the real Run value of the current user. A missing value gives nullopt, and so does one of
// another type or one too long for the buffer; RegGetValueW makes sure that the string it returns
// is terminated.
std::optional<std::wstring> runValue() {
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, StartupService::kRunKey, StartupService::kValueName,
                     RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

// The result is ignored because having no value to delete is the usual case and already the wanted
// state.
void deleteRunValue() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, StartupService::kRunKey, StartupService::kValueName);
}

// What a screen reader learns of a control's own object, asked in the process as a reader asks.
struct Reading {
    // Stays empty when the object offers no description, which is how the tests recognise a
    // control that no policy describes.
    std::wstring description;
    // A set of STATE_SYSTEM_ bits, so single states are tested with a mask.
    LONG state = 0;
};

Reading readAccessible(HWND window) {
    // Static, so the library is loaded once and the function pointer below, looked up only the
    // first time, stays valid for later calls.
    static const win32::SystemLibrary oleacc{"oleacc.dll"};
    static HRESULT(WINAPI* const fromWindow)(HWND, DWORD, REFIID, void**) =
        oleacc.find("AccessibleObjectFromWindow");
    Reading reading;
    IAccessible* object = nullptr;
    if (FAILED(fromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                          reinterpret_cast<void**>(&object)))) {
        ADD_FAILURE() << "no accessible object";
        return reading;
    }
    // CHILDID_SELF asks about the object itself and not about one of its child elements.
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    // An object without a description can answer S_FALSE, which is a success code, so the result
    // is compared with S_OK and the pointer is checked too. The caller owns the returned string
    // and has to free it.
    if (object->get_accDescription(self, &text) == S_OK && text) {
        reading.description.assign(text, SysStringLen(text));
        SysFreeString(text);
    }
    VARIANT state{};
    if (object->get_accState(self, &state) == S_OK && state.vt == VT_I4) reading.state = state.lVal;
    // AccessibleObjectFromWindow handed over a reference, which is given back here.
    object->Release();
    return reading;
}

class PagePolicyTest : public PageFixture {
protected:
    // The Run value lives in the user's registry and outlasts the process, so one left by an
    // interrupted run is removed before the page can see it.
    void SetUp() override {
        deleteRunValue();
        PageFixture::SetUp();
    }
    void TearDown() override {
        // The page is closed first and the value deleted last, so nothing the page wrote to the
        // Run key stays behind.
        PageFixture::TearDown();
        deleteRunValue();
    }

    // Replaces the whole machine set, so an empty list lifts every machine policy that an earlier
    // call set. A page that is already open takes up the change through applyPolicies().
    void setPolicies(RawPolicyValues machine) {
        machinePolicies = std::move(machine);
        policies.refresh();
    }

    // The window whose accessible object speaks for a control: a field's EDIT, or itself.
    HWND spokenBy(int id) const {
        // A toggle or button has no EDIT inside it, so the search returns null and the control's
        // own window is used.
        const HWND edit = FindWindowExW(control(id), nullptr, L"Edit", nullptr);
        return edit ? edit : control(id);
    }

    // The bottom strip of a controls-panel row's label area, where the managed line goes, as
    // the page paints it.
    std::vector<COLORREF> noteStrip(int row) const {
        // The page paints itself into a bitmap of the client size, and the lowest
        // kManagedNoteHeight rows of the label area are copied out pixel by pixel. Two strips are
        // equal only if they look exactly the same.
        const RECT label = page_layout::rowLabel(
            page_layout::panelRow(page_layout::kControlsPanel, row), page_layout::kNumFieldWidth);
        const win32::UniqueDc dc(CreateCompatibleDC(nullptr));
        const win32::UniqueBitmap bitmap(CreateBitmap(380, 620, 1, 32, nullptr));
        const HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
        SendMessageW(page->window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()),
                     PRF_CLIENT);
        std::vector<COLORREF> pixels;
        for (int y = label.bottom - page_layout::kManagedNoteHeight; y < label.bottom; ++y) {
            for (int x = label.left; x < label.right; ++x)
                pixels.push_back(GetPixel(dc.get(), x, y));
        }
        // The bitmap is destroyed before the device context, as it was declared later, so it must
        // no longer be selected by then.
        SelectObject(dc.get(), previous);
        return pixels;
    }
};

TEST_F(PagePolicyTest, EachPolicyLocksOrNarrowsItsControlAndSaysWhoDecided) {
    // Each case names one control and its row in the controls panel. An empty description means
    // that the user decides, and then no managed line may be painted either. A policy present with
    // the value 0, as in the third case, counts as leaving the choice to the user.
    const struct {
        const char* what;
        RawPolicyValues machine;
        int control;
        int row;
        bool enabled;
        std::wstring description;
    } cases[] = {
        {"nothing configured", {}, ids::kNudgeField, 0, true, L""},
        {"no cursor nudge",
         {{"DisableCursorNudge", dword(1)}},
         ids::kNudgeField,
         0,
         false,
         kManaged},
        {"cursor nudge left to the user",
         {{"DisableCursorNudge", dword(0)}},
         ids::kNudgeField,
         0,
         true,
         L""},
        {"nudge range",
         {{"AllowedNudgeIntervalMin", dword(30)}, {"AllowedNudgeIntervalMax", dword(60)}},
         ids::kNudgeField,
         0,
         true,
         std::wstring(kManaged) + L": 30-60 s"},
        {"session limit",
         {{"MaxSessionMinutes", dword(90)}},
         ids::kAutoOffField,
         1,
         true,
         std::wstring(kManaged) + L": at most 90 min"},
        {"start with Windows",
         {{"StartWithWindows", dword(1)}},
         ids::kStartWithWindowsToggle,
         2,
         false,
         kManaged},
    };
    openPage();
    // Painted before a policy is set, as the picture of each row without a managed line.
    const std::vector<COLORREF> unmanagedStrips[] = {noteStrip(0), noteStrip(1), noteStrip(2)};
    closePage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set while no page is open, so every case tests a page that is built under its policy.
        setPolicies(c.machine);
        openPage();
        EXPECT_EQ(enabled(c.control), c.enabled);
        const Reading reading = readAccessible(spokenBy(c.control));
        EXPECT_EQ(reading.description, c.description);
        EXPECT_EQ((reading.state & STATE_SYSTEM_UNAVAILABLE) != 0, !c.enabled);
        // The strip has to differ from the plain one exactly when a description is expected. The
        // range 30 to 60 leaves the field enabled, yet its strip must differ.
        EXPECT_EQ(noteStrip(c.row) != unmanagedStrips[c.row], !c.description.empty())
            << "the small line under the label";
        closePage();
    }
}

TEST_F(PagePolicyTest, StartWithWindowsIsForcedBothWaysWithoutTouchingTheSetting) {
    setPolicies({{"StartWithWindows", dword(1)}});
    openPage();
    // The path is quoted so that spaces in it do not split the command line.
    EXPECT_EQ(runValue(), L"\"" + win32::executablePath().native() + L"\"");
    EXPECT_TRUE(readAccessible(control(ids::kStartWithWindowsToggle)).state & STATE_SYSTEM_CHECKED);
    click(ids::kStartWithWindowsToggle);  // locked: nothing happens
    EXPECT_TRUE(runValue());
    closePage();
    // The policy wrote the Run value, but the user's own choice in the file is still off.
    EXPECT_NE(settingsFileText().find("\"start_with_windows\": false"), std::string::npos);

    // Now the other way round: the user wants the start with Windows and the policy forbids it.
    // The Run value must be absent while the file keeps the user's choice.
    settings.settings.startWithWindows = true;
    settings.save();
    setPolicies({{"StartWithWindows", dword(0)}});
    openPage();
    EXPECT_FALSE(runValue());
    EXPECT_FALSE(readAccessible(control(ids::kStartWithWindowsToggle)).state &
                 STATE_SYSTEM_CHECKED);
    closePage();
    EXPECT_NE(settingsFileText().find("\"start_with_windows\": true"), std::string::npos);
}

TEST_F(PagePolicyTest, StartHiddenRewritesTheRunValueThatAPolicyForces) {
    setPolicies({{"StartWithWindows", dword(1)}});  // the user's own setting stays off
    openPage();
    page->openOptions();
    click(dialogControl(options_ids::kStartHiddenToggle));
    // The argument stands outside the quotes, after the path, so Windows passes it to the program
    // separately.
    EXPECT_EQ(runValue(), L"\"" + win32::executablePath().native() + L"\" --tray");
    EXPECT_TRUE(settings.settings.startHidden);
}

TEST_F(PagePolicyTest, APolicyChangeReachesTheOpenPageAndALiftedOneGivesTheUserBackControl) {
    openPage();
    setPolicies({{"DisableCursorNudge", dword(1)}, {"StartWithWindows", dword(1)}});
    // Puts the focus inside the field that is about to be locked. Windows does not move the focus
    // when a window is disabled, so the page has to do it.
    SetFocus(spokenBy(ids::kNudgeField));
    page->applyPolicies();
    EXPECT_FALSE(enabled(ids::kNudgeField));
    EXPECT_FALSE(enabled(ids::kStartWithWindowsToggle));
    EXPECT_TRUE(runValue());
    EXPECT_EQ(GetFocus(), control(ids::kPowerButton)) << "the keyboard leaves a locked control";

    setPolicies({});
    page->applyPolicies();
    EXPECT_TRUE(enabled(ids::kNudgeField));
    EXPECT_TRUE(enabled(ids::kStartWithWindowsToggle));
    EXPECT_EQ(readAccessible(spokenBy(ids::kNudgeField)).description, L"");
    EXPECT_FALSE(runValue()) << "the user's own setting (off) applies again";
    // The toggle answers to clicks again, and this one turns the user's own setting on.
    click(ids::kStartWithWindowsToggle);
    EXPECT_TRUE(runValue());
}

TEST_F(PagePolicyTest, TheNudgeFieldTakesOnlyWhatTheRangeAllows) {
    setPolicies({{"AllowedNudgeIntervalMin", dword(30)}, {"AllowedNudgeIntervalMax", dword(60)}});
    openPage();
    EXPECT_EQ(textOf(ids::kNudgeField), L"30") << "the default 20 is below the range";
    // 500 is above the range and becomes 60, just as the default 20 was raised to 30. The field,
    // the settings and the engine must all end up with the same number.
    type(ids::kNudgeField, L"500");
    click(ids::kPowerButton);
    EXPECT_EQ(textOf(ids::kNudgeField), L"60");
    EXPECT_EQ(settings.settings.intervalSeconds, 60);
    EXPECT_EQ(engine->intervalSeconds(), 60);
}

// The page's update check over a server that the test plays.
class PageUpdatePolicyTest : public PagePolicyTest {
protected:
    PageUpdatePolicyTest() {
        // Answers every request with an offer whose version number is high enough to count as
        // newer than the running program.
        http.server = [](FakeHttpClient::Exchange& exchange) {
            exchange.serve(200, R"({"version": "99.0.0", "notes": "Newer",
                "package_url": "https://lumivo.example/Lumivo-99.0.0.zip",
                "sha256": "0000000000000000000000000000000000000000000000000000000000000000",
                "download_url": "https://lumivo.example/lumivo"})");
        };
    }
    // The button exists even while it is hidden, so its visibility is checked and not its
    // presence.
    bool updateButtonShown() const { return IsWindowVisible(control(ids::kUpdateButton)) != FALSE; }

    FakeHttpClient http{timers};
    win32::BcryptSha256Provider sha256;
    RecordingLauncher launcher;
    // Built from the members above, so it has to be declared after them. The page gets a pointer
    // to it, and TearDown() closes the page before these members are destroyed.
    UpdateEnvironment updates{
        http, timers, sha256, launcher, profile.dataDir(), std::nullopt, "https://lumivo.example"};
};

TEST_F(PageUpdatePolicyTest, NoCheckWhileUpdatesAreTheOrganisations) {
    setPolicies({{"DisableUpdates", dword(1)}});
    openPage(&updates);
    // Runs posted work once more, so that zero requests means no check was made and not that one
    // is still waiting.
    timers.runPosted();
    EXPECT_EQ(http.requests(), 0u);
    EXPECT_TRUE(dialogs().empty());

    setPolicies({});
    page->applyPolicies();
    timers.runPosted();
    EXPECT_EQ(http.requests(), 1u) << "the check skipped at start-up runs once allowed";
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(updateButtonShown());
}

TEST_F(PageUpdatePolicyTest, AnOfferOpenWhenThePolicyComesInstallsNothing) {
    openPage(&updates);
    timers.runPosted();
    ASSERT_EQ(dialogs().size(), 1u);
    ASSERT_TRUE(updateButtonShown());

    setPolicies({{"DisableUpdates", dword(1)}});
    page->applyPolicies();
    EXPECT_FALSE(updateButtonShown());
    // The offer is still open after the policy came in, so its action can be pressed. The count
    // stays at 1, the request of the check itself.
    clickDialogAction(dialogs().back(), 2);  // UPDATE
    EXPECT_EQ(http.requests(), 1u) << "no download";
    EXPECT_TRUE(openedUrls.empty());
    EXPECT_TRUE(dialogs().empty());
}

}  // namespace
}  // namespace lumivo::testing
