// The update as the user meets it: the real page checks the loopback site at start-up, and the
// offer, the progress dialog, the restart question, the failure notices and the browser
// fallback are driven through the page's real dialogs, with real downloads and a real installer
// script run by cmd.exe.
#include "ui/update_flow.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/analytics_service.h"
#include "core/services/lumivo_service.h"
#include "core/services/release_files.h"
#include "core/services/settings_service.h"
#include "core/session/session_controller.h"
#include "support/fake_awake.h"
#include "support/file_bytes.h"
#include "support/program_http_client.h"
#include "support/system_page_ports.h"
#include "support/temp_profile.h"
#include "ui/home_page.h"
#include "ui/home_page_ids.h"
#include "update/test_server.h"
#include "win32/bcrypt_sha256.h"
#include "win32/detached_process.h"
#include "win32/dispatcher.h"
#include "win32/message_pump.h"
#include "win32/window_class.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using testing::readBytes;
using testing::sharedHistory;
using testing::siteOf;
using testing::systemPagePorts;
using win32::testing::pumpFor;
using win32::testing::pumpUntil;

// Puts a real home page on a plain popup window, points it at one named case of the test site and
// then acts as the user: it pumps messages until the expected dialog is on top and clicks its
// buttons by id. Results are read from dialog texts, from the quit requests and opened addresses
// that the page's callbacks record, and from files below a temporary folder. A page must be opened
// before any dialog helper is used, since they all search below its window. The UpdateTexts tests
// at the end need no window and call the text and address functions directly.
constexpr int kLater = 1;
constexpr int kUpdate = 2;
// Ids count within one dialog, so RESTART shares 2 with UPDATE, and OK shares 1 with LATER. A
// press on the wrong dialog could therefore still find a button, which is why tests await the
// dialog's text first.
constexpr int kRestart = 2;
constexpr int kOk = 1;
// Compared with the dialog's whole window text, so the line break has to match too.
const std::wstring kRestartQuestion = L"Lumivo 1.6.0 is ready.\nRestart now to install?";

// The static local registers the class on first use and keeps it for later fixtures; a second
// registration of the same name in one process would fail.
const win32::WindowClass& hostClass() {
    static const win32::WindowClass windowClass([] {
        WNDCLASSEXW description{};
        description.lpfnWndProc = DefWindowProcW;
        description.lpszClassName = L"LumivoUpdateTestHost";
        return description;
    }());
    return windowClass;
}

// A null window gives an empty text, so callers can poll before a dialog exists. Text beyond 511
// characters is cut.
std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    if (window) GetWindowTextW(window, text, 512);
    return text;
}

// Called by EnumChildWindows for each descendant; `found` carries the address of the caller's
// vector. Hidden dialogs are left out, and TRUE keeps the enumeration going so that all visible
// ones are counted.
BOOL CALLBACK collectDialog(HWND child, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (wcscmp(className, L"LumivoDialog") == 0 && IsWindowVisible(child)) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
    }
    return TRUE;
}

class UpdateFlowTest : public ::testing::Test {
protected:
    // Onboarding is saved as seen before any page exists, so that the welcome does not hold back
    // the offer. The two files in the install folder have known contents, which tests read back to
    // show that they were left alone.
    UpdateFlowTest() {
        settings.load();
        settings.settings.onboardingSeen = true;
        settings.save();
        engine = std::make_unique<LumivoService>(settings, clock, loop, awake);
        sessions = std::make_unique<SessionController>(*engine, sharedHistory());
        std::filesystem::create_directories(installDir);
        testing::writeBytes(installDir / "Lumivo.exe", "old Lumivo 1.5.3");
        testing::writeBytes(installDir / "my notes.txt", "the user's own file");
        host.reset(CreateWindowExW(0, hostClass().name(), L"Lumivo update test",
                                   WS_POPUP | WS_CLIPCHILDREN, 0, 0, 380, 620, nullptr, nullptr,
                                   hostClass().instance(), nullptr));
        // IsWindowVisible() is true only when all parents are visible as well, so with a hidden
        // host collectDialog() would find nothing.
        ShowWindow(host.get(), SW_SHOWNORMAL);
    }
    ~UpdateFlowTest() override {
        // The page goes first, while everything it was given still exists. Its callbacks write to
        // openedUrls and quitRequests, which are declared after it and would otherwise be
        // destroyed before it.
        page.reset();
        host.reset();
    }

    // The page over the site of one of the server's cases; its check starts right away.
    void openPage(const std::string& name) {
        // The old page holds a pointer into `environment`, so it must be gone before emplace()
        // replaces that object. This lets a test open one page after another.
        page.reset();
        environment.emplace(
            UpdateEnvironment{http, loop, sha256, launcher, installDir, pageWorkDir, siteOf(name)});
        // Quitting is only counted and, below, addresses are only recorded, so the test process
        // keeps running and no browser opens.
        page = std::make_unique<HomePage>(
            host.get(), settings, *sessions, *engine, loop, systemPagePorts(),
            [this] { ++quitRequests; }, &*environment);
        page->setUrlOpener([this](const std::string& url) { openedUrls.push_back(url); });
    }

    HWND topDialog() const {
        std::vector<HWND> found;
        EnumChildWindows(page->window(), collectDialog, reinterpret_cast<LPARAM>(&found));
        return found.empty() ? nullptr : found.front();  // Windows lists the topmost first
    }
    std::size_t dialogCount() const {
        std::vector<HWND> found;
        EnumChildWindows(page->window(), collectDialog, reinterpret_cast<LPARAM>(&found));
        return found.size();
    }
    // Matches the topmost dialog's complete text and returns false once the limit has passed.
    // While no dialog is open the text is empty, which matches none of the awaited ones.
    bool awaitDialog(const std::wstring& text, std::chrono::milliseconds limit = 15s) const {
        return pumpUntil([&] { return textOf(topDialog()) == text; }, limit);
    }
    // SendMessageW returns only after the click has been handled, so tests can check its direct
    // effects on the next line. A failed assertion here leaves only this helper; the calling test
    // runs on.
    void press(int action) const {
        const HWND button = GetDlgItem(topDialog(), action);
        ASSERT_NE(button, nullptr) << "no action " << action;
        SendMessageW(button, BM_CLICK, 0, 0);
    }
    std::wstring actionLabel(int action) const { return textOf(GetDlgItem(topDialog(), action)); }
    // Also false when the page has no such button, because IsWindowVisible() rejects a null
    // window.
    bool updateButtonShown() const {
        return IsWindowVisible(GetDlgItem(page->window(), page_ids::kUpdateButton)) != FALSE;
    }

    // The offer of 1.6.0, answered UPDATE.
    void acceptOffer() {
        ASSERT_TRUE(awaitDialog(L"Update available"));
        EXPECT_TRUE(updateButtonShown());
        EXPECT_EQ(actionLabel(kLater), L"LATER");
        EXPECT_EQ(actionLabel(kUpdate), L"UPDATE");
        press(kUpdate);
    }

    testing::TempProfile profile;
    SettingsService settings;
    win32::Dispatcher loop;
    SystemClock clock;
    testing::FakeAwake awake;
    std::unique_ptr<LumivoService> engine;
    std::unique_ptr<SessionController> sessions;
    testing::ProgramHttpClient network{loop};
    HttpClient& http = network.client;
    win32::BcryptSha256Provider sha256;
    win32::DetachedProcessLauncher launcher;
    testing::TempFolder folder;
    const std::filesystem::path installDir = folder.path() / "Lumivo";
    const std::filesystem::path workDir = folder.path() / "Temp" / "LumivoUpdate";
    // What the page is given; none: the user's temporary folder, as the program runs.
    std::optional<std::filesystem::path> pageWorkDir = workDir;
    // Kept here because the page receives only a pointer to it; it has to outlive the page.
    std::optional<UpdateEnvironment> environment;
    win32::UniqueWindow host;
    std::unique_ptr<HomePage> page;
    std::vector<std::string> openedUrls;
    int quitRequests = 0;
};

TEST_F(UpdateFlowTest, OffersDownloadsWithProgressAndRestartsIntoTheInstaller) {
    openPage("newer-slow");
    EXPECT_FALSE(updateButtonShown()) << "nothing is known before the check";
    acceptOffer();

    ASSERT_TRUE(awaitDialog(L"Updating to 1.6.0"));
    std::vector<std::wstring> labels;
    std::vector<LRESULT> positions;
    // Records each new label together with the bar's position at that moment, until the restart
    // question takes the dialog's place. Steps that pass between two polls are not seen, so the
    // checks below rely on few exact labels.
    ASSERT_TRUE(pumpUntil(
        [&] {
            const HWND dialog = topDialog();
            if (textOf(dialog) == L"Updating to 1.6.0") {
                // Id 1 is the bar only in the progress dialog; in the others it is a button, hence
                // the check of the title first.
                const HWND bar = GetDlgItem(dialog, 1);
                const std::wstring label = textOf(bar);
                if (labels.empty() || labels.back() != label) {
                    labels.push_back(label);
                    positions.push_back(SendMessageW(bar, PBM_GETPOS, 0, 0));
                }
            }
            return textOf(dialog) == kRestartQuestion;
        },
        30s));
    // Four is the least that fits: 5%, one value from the body, 65% and 75%. It also keeps
    // labels[1] and end() - 2 within the vector.
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(labels.front(), L"Downloading\u2026 5%");
    EXPECT_NE(labels[1], L"Downloading\u2026 65%") << "the body moved the bar on its way";
    EXPECT_EQ(std::vector<std::wstring>(labels.end() - 2, labels.end()),
              (std::vector<std::wstring>{L"Downloading\u2026 65%", L"Downloading\u2026 75%"}));
    // Equal neighbours are allowed, a step backwards is not.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.front(), 5);
    EXPECT_EQ(actionLabel(1), L"LATER");
    EXPECT_EQ(actionLabel(2), L"RESTART");

    press(kRestart);
    EXPECT_EQ(quitRequests, 1) << "the shell's quit path";
    EXPECT_FALSE(updateButtonShown());
    EXPECT_EQ(dialogCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(workDir / "staged" / "lumivo-release-files.txt"))
        << "the installer's list of the release was written with the script";

    // cmd.exe runs the installer script on its own, to its end: the script deletes itself.
    // (Wine's robocopy is a stub that copies nothing; on Windows the release lands here.)
    EXPECT_TRUE(
        pumpUntil([&] { return !std::filesystem::exists(workDir / "apply_update.bat"); }, 30s));
    // This file is not part of the release, so the installer must leave it in place.
    EXPECT_EQ(readBytes(installDir / "my notes.txt"), "the user's own file");
    EXPECT_TRUE(std::filesystem::exists(workDir / "staged" / "Lumivo.exe"));
    EXPECT_TRUE(std::filesystem::exists(workDir / "update.zip"));
}

// TMP and TEMP name a folder that has gone (a deleted Temp folder, a RAM disk no longer there):
// the attempt makes it again, with its parents, and stages the release in it.
TEST_F(UpdateFlowTest, AnAttemptMakesAMissingTemporaryFolderAndStagesInIt) {
    const std::filesystem::path gone = folder.path() / "gone" / "Temp";
    // Both variables are set before the page opens, so neither can lead to the real temporary
    // folder.
    const testing::ScopedEnvironment tmp("TMP", gone);
    const testing::ScopedEnvironment temp("TEMP", gone);
    // With no folder given, the page has to find the temporary one itself. openPage() copies this
    // value, so the reset must come first.
    pageWorkDir.reset();
    openPage("newer");
    acceptOffer();
    ASSERT_TRUE(awaitDialog(kRestartQuestion));
    EXPECT_EQ(readBytes(gone / "LumivoUpdate" / "staged" / "Lumivo.exe"), "new Lumivo 1.6.0");
    press(kLater);
}

TEST_F(UpdateFlowTest, TheCheckWaitsForOnboardingAndTheFooterOffersAgainAfterLater) {
    // Undoes what the fixture's constructor saved, so that this page starts with the welcome.
    settings.settings.onboardingSeen = false;
    settings.save();
    openPage("no-notes");
    ASSERT_TRUE(awaitDialog(L"Welcome to Lumivo"));
    // Long enough for the check to be answered behind the welcome; the count of 1 then shows that
    // the offer was held back.
    pumpFor(1500ms);
    EXPECT_EQ(dialogCount(), 1u) << "no offer while the welcome is open";
    press(3);  // GOT IT

    ASSERT_TRUE(awaitDialog(L"Update available"));
    press(kLater);
    EXPECT_EQ(dialogCount(), 0u);
    EXPECT_TRUE(updateButtonShown());

    // The footer button opens the offer within the click itself, so the text is read without
    // waiting.
    SendMessageW(GetDlgItem(page->window(), page_ids::kUpdateButton), BM_CLICK, 0, 0);
    EXPECT_EQ(textOf(topDialog()), L"Update available");
    press(kLater);
    EXPECT_TRUE(updateButtonShown());
    EXPECT_EQ(quitRequests, 0);
}

TEST_F(UpdateFlowTest, LaterAtTheRestartQuestionKeepsTheProgramAndTheStagedRelease) {
    openPage("newer");
    acceptOffer();
    ASSERT_TRUE(awaitDialog(kRestartQuestion));
    press(kLater);
    // Lets anything still queued take effect before the test claims that nothing happened.
    pumpFor(300ms);
    EXPECT_EQ(dialogCount(), 0u);
    EXPECT_EQ(quitRequests, 0);
    EXPECT_TRUE(updateButtonShown());
    EXPECT_TRUE(std::filesystem::exists(workDir / "staged" / "Lumivo.exe"));
    EXPECT_FALSE(std::filesystem::exists(workDir / "apply_update.bat")) << "no script was written";
    EXPECT_EQ(readBytes(installDir / "Lumivo.exe"), "old Lumivo 1.5.3");
}

TEST_F(UpdateFlowTest, EveryFailureShowsItsOwnMessageAndTheOfferStays) {
    // A manifest without a digest is refused with the same message as a digest that does not
    // match: a package that cannot be checked is not installed.
    const struct {
        const char* name;
        const wchar_t* message;
    } cases[] = {
        {"package-404", L"Download failed (404)."},
        {"wrong-digest", L"Update package failed integrity check."},
        {"no-digest", L"Update package failed integrity check."},
        {"folders-only", L"Update package is empty."},
        {"two-roots",
         L"Update package missing Lumivo.exe. Zip should contain Release folder contents at root."},
        {"not-a-zip", L"Update download failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh page, whose own check brings the offer up again.
        openPage(c.name);
        acceptOffer();
        ASSERT_TRUE(awaitDialog(c.message));
        EXPECT_EQ(actionLabel(kOk), L"OK");
        press(kOk);
        EXPECT_EQ(dialogCount(), 0u);
        EXPECT_TRUE(updateButtonShown());
        EXPECT_EQ(quitRequests, 0);
    }
}

TEST_F(UpdateFlowTest, WithoutAPackageTheBrowserOpensOnlySafeAddresses) {
    // The first case opens the address its manifest names; the other two fall back to the site's
    // /lumivo page.
    const struct {
        const char* name;
        std::string opened;
    } cases[] = {
        {"browser", siteOf("browser") + "/download/1.6.0"},
        {"browser-none", siteOf("browser-none") + "/lumivo"},
        {"browser-unsafe", siteOf("browser-unsafe") + "/lumivo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list outlives each page, so without this the second case would find two addresses.
        openedUrls.clear();
        openPage(c.name);
        acceptOffer();
        EXPECT_EQ(openedUrls, std::vector<std::string>{c.opened});
        EXPECT_EQ(dialogCount(), 0u);
        EXPECT_TRUE(updateButtonShown());
    }
}

TEST_F(UpdateFlowTest, ACopyThatAnMsiInstalledOpensTheDownloadPageInsteadOfUpdatingItself) {
    // The marker must be there before the offer is answered. The same "newer" site leads to a
    // staged release elsewhere in these tests, so the marker alone makes the difference here.
    testing::writeBytes(installDir / std::string(kMsiInstallMarkerName), "installed by an MSI");
    openPage("newer");
    acceptOffer();
    EXPECT_EQ(openedUrls, std::vector<std::string>{siteOf("newer") + "/lumivo"});
    EXPECT_EQ(dialogCount(), 0u) << "no download";
    EXPECT_TRUE(updateButtonShown());
    EXPECT_EQ(testing::readBytes(installDir / "Lumivo.exe"), "old Lumivo 1.5.3");
}

TEST_F(UpdateFlowTest, NothingIsOfferedWhenTheSiteHasNothingNewer) {
    for (const char* name : {"same", "status-500", "wrong-types"}) {
        SCOPED_TRACE(name);
        openPage(name);
        // Nothing signals that an offer will not come, so the test gives the check a fixed time.
        pumpFor(1500ms);
        EXPECT_EQ(dialogCount(), 0u);
        EXPECT_FALSE(updateButtonShown());
    }
}

TEST_F(UpdateFlowTest, ClosingThePageDuringTheDownloadAbandonsIt) {
    openPage("newer-slow");
    acceptOffer();
    ASSERT_TRUE(awaitDialog(L"Updating to 1.6.0"));
    // Closes the page while the download is under way; the HTTP client and the dispatcher live on,
    // so late data can still arrive during the pumping that follows.
    page.reset();
    pumpFor(2500ms);
    EXPECT_EQ(quitRequests, 0);
    EXPECT_FALSE(std::filesystem::exists(workDir / "staged" / "Lumivo.exe"));
}

TEST(UpdateTexts, OfferNamesTheNotesOrTheRunningVersion) {
    UpdateInfo info;
    info.version = "1.6.0";
    EXPECT_EQ(updateOfferText(info), L"Lumivo 1.6.0 is available.\nYou have 1.5.3.");
    // Notes of nothing but white space count as none, so the running version is named instead.
    info.notes = "  \n ";
    EXPECT_EQ(updateOfferText(info), L"Lumivo 1.6.0 is available.\nYou have 1.5.3.");
    // White space around the notes is trimmed, or the text would end in an empty line.
    info.notes = "  Faster start-up.\n";
    EXPECT_EQ(updateOfferText(info), L"Lumivo 1.6.0 is available.\nFaster start-up.");
}

TEST(UpdateTexts, ProgressLabelTruncatesThePercentage) {
    const struct {
        double fraction;
        const wchar_t* label;
    } cases[] = {
        {0.05, L"Downloading\u2026 5%"},  {0.325, L"Downloading\u2026 32%"},
        {0.65, L"Downloading\u2026 65%"}, {0.999, L"Downloading\u2026 99%"},
        {1.0, L"Ready to install"},
    };
    for (const auto& c : cases) EXPECT_EQ(updateProgressLabel(c.fraction), c.label) << c.fraction;
}

TEST(UpdateTexts, DownloadPageIsTheManifestsOnlyWhenItIsSafeToOpen) {
    const std::string site = "https://lumivo.example";
    // The scheme is matched without regard to case, and plain http passes only for the loopback
    // hosts. The host is compared whole: 127.0.0.1.evil.example merely begins like a loopback
    // address and falls back to the site's page. So do other schemes, an https address without a
    // host, and an empty or absent one.
    const struct {
        std::optional<std::string> downloadUrl;
        std::string opened;
    } cases[] = {
        {"https://lumivo.example/get", "https://lumivo.example/get"},
        {"HTTPS://mirror.example/x", "HTTPS://mirror.example/x"},
        {"http://127.0.0.1:8080/d", "http://127.0.0.1:8080/d"},
        {"http://localhost/d", "http://localhost/d"},
        {"http://lumivo.example/get", site + "/lumivo"},
        {"http://127.0.0.1.evil.example/d", site + "/lumivo"},
        {"file:///C:/Windows/notepad.exe", site + "/lumivo"},
        {"javascript:alert(1)", site + "/lumivo"},
        {"https://", site + "/lumivo"},
        {"", site + "/lumivo"},
        {std::nullopt, site + "/lumivo"},
    };
    for (const auto& c : cases) {
        UpdateInfo info;
        info.version = "1.6.0";
        info.downloadUrl = c.downloadUrl;
        EXPECT_EQ(updateDownloadPage(info, site), c.opened) << c.downloadUrl.value_or("(none)");
    }
}

}  // namespace
}  // namespace lumivo
