/*
 * Checks how an HTTP answer becomes an UpdateInfo, and how that record decides whether the update
 * may be installed in place. A check runs from startCheck() through the fake client to a
 * completion that fills `completions` and `result`, while errors arrive in `reports` through
 * captureError. Client and service share one manual scheduler, so a test sets up the server or
 * plays the exchange by hand, then calls runPosted() or advance(), and looks at the outcome after
 * that. An empty result alone does not tell a failure from an answer with nothing to offer;
 * `reports` does.
 */
#include "core/services/update_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/release_files.h"
#include "support/error_text.h"
#include "support/fake_http_client.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"
#include "support/temp_profile.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// The service adds the manifest's path to this site. The fake client takes the request, so nothing
// has to listen at the address.
constexpr const char* kSite = "http://127.0.0.1:8765";

// Holds one service with its fake surroundings and records what comes out of it. A test with
// several checks calls freshService() before each, because checkAgainst() expects exactly one
// completion since the last reset.
class UpdateServiceTest : public ::testing::Test {
protected:
    UpdateServiceTest() { freshService(); }

    // A new service for the next check of a table, with nothing seen yet.
    void freshService() {
        completions = 0;
        result.reset();
        reports.clear();
        // Replacing the service destroys the previous one, and a check still under way there is
        // abandoned with it. The hook belongs to the service, so it is set anew each time.
        service = std::make_unique<UpdateService>(http, timers, kSite);
        service->captureError = [this](std::exception_ptr e) { reports.push_back(whatOf(e)); };
    }

    void startCheck() {
        service->check([this](std::optional<UpdateInfo> info) {
            // Counted rather than kept as a flag, so that a second completion of the same check
            // shows up.
            ++completions;
            result = std::move(info);
        });
    }

    // One check against a server that answers at once, in pieces of `chunk` bytes.
    std::optional<UpdateInfo> checkAgainst(int status, const std::string& body,
                                           std::size_t chunk = 7,
                                           const std::string& contentType = {}) {
        // Captures copies because the function stays in http.server after this call has returned.
        // The default of 7 bytes a piece cuts through words and characters, so the service has to
        // join the body before it reads it.
        http.server = [=](FakeHttpClient::Exchange& e) {
            e.serve(status, body, true, chunk, contentType);
        };
        startCheck();
        timers.runPosted();
        EXPECT_EQ(completions, 1);
        return result;
    }

    // The order of these members matters: the scheduler uses the clock, the client uses the
    // scheduler and the service uses both. Members are destroyed in reverse order, so the service
    // goes first, while what it refers to still exists.
    ManualClock clock;
    ManualScheduler timers{clock};
    FakeHttpClient http{timers};
    std::unique_ptr<UpdateService> service;

    std::vector<std::string> reports;
    int completions = 0;
    std::optional<UpdateInfo> result;
};

TEST_F(UpdateServiceTest, AsksForTheManifestWithOnlyTheUserAgentAndAnEightSecondLimit) {
    startCheck();
    ASSERT_EQ(http.requests(), 1u);
    const HttpRequest& request = http.last().request;
    EXPECT_EQ(request.url, "http://127.0.0.1:8765/lumivo/latest.json");
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(request.headers, (Headers{{"User-Agent", "Lumivo/1.5.3"}}));
    // One limit covers the whole exchange, body included. The package download does the opposite
    // and limits the wait for the response alone.
    EXPECT_EQ(request.limits.total, std::chrono::milliseconds(8000));
    EXPECT_EQ(request.limits.untilResponse, std::nullopt);
}

TEST_F(UpdateServiceTest, KeepsTheOptionalTextsExactlyAsTheManifestGivesThem) {
    const auto info = checkAgainst(200, R"({
        "version": " 1.6.0\n", "download_url": " https://x.example/dl ",
        "package_url": "https://x.example/p.zip", "sha256": " AB12 ", "notes": " Faster start-up. ",
        "other": [1, {"ignored": true}]})");
    ASSERT_TRUE(info);
    // The version loses its surrounding blanks and its line break, while the four optional texts
    // keep theirs. The unknown key "other" is passed over, and 1.6.0 counts as newer than the
    // running 1.5.3.
    EXPECT_EQ(*info, (UpdateInfo{"1.6.0", " https://x.example/dl ", "https://x.example/p.zip",
                                 " AB12 ", " Faster start-up. ", true}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(UpdateServiceTest, ManifestCases) {
    // A version that is missing, null or blank means no offer and is not an error. A number or a
    // boolean is taken as its text, so 1.6 gives "1.6". An optional text may be null, but another
    // type in its place is reported and costs the whole record, unless the blank version has
    // already ended the reading.
    const struct {
        const char* body;
        std::optional<std::string> version;  // none: no record
        bool reported;
    } cases[] = {
        {R"({"version": "1.5.3"})", "1.5.3", false},
        {R"({"version": 2})", "2", false},
        {R"({"version": 1.6})", "1.6", false},
        {R"({"version": true})", "true", false},
        {R"({"version": "   "})", std::nullopt, false},
        {R"({"version": null})", std::nullopt, false},
        {R"({"notes": "no version"})", std::nullopt, false},
        {R"({"version": "1.6", "download_url": null, "package_url": null, "sha256": null,
             "notes": null})",
         "1.6", false},
        {R"({"version": "1.6", "notes": 5})", std::nullopt, true},
        {R"({"version": "1.6", "download_url": []})", std::nullopt, true},
        {R"({"version": "1.6", "package_url": {}})", std::nullopt, true},
        {R"({"version": "1.6", "sha256": false})", std::nullopt, true},
        {R"({"version": "  ", "notes": 5})", std::nullopt, false},  // blank version comes first
        {R"(["version", "1.6"])", std::nullopt, true},
        {R"("1.6")", std::nullopt, true},
        {"<html>Not found</html>", std::nullopt, true},
        {"", std::nullopt, true},
        {"{\"version\": \"1.6\", \"notes\": \"\xff\"}", std::nullopt, true},  // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        freshService();
        const auto info = checkAgainst(200, c.body);
        // Reduces the record to its version, so that one comparison covers both whether there is a
        // record and what it holds.
        EXPECT_EQ(info ? std::optional(info->version) : std::nullopt, c.version);
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
    }
}

// The bytes of UTF-16 text in either order, after an optional byte-order mark.
std::string utf16Bytes(std::u16string_view text, bool littleEndian, bool mark = false) {
    std::string bytes;
    // The mark is put in front as an ordinary unit, so it takes the same byte order as the text:
    // U+FEFF becomes FF FE in little-endian order and FE FF in the other.
    for (const char16_t unit : mark ? u"\uFEFF" + std::u16string(text) : std::u16string(text)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// The notes reach the offer as UTF-8 whichever charset the server declares, and a byte-order
// mark outranks the declaration.
TEST_F(UpdateServiceTest, ManifestIsReadInItsDeclaredCharset) {
    const std::string notes = "Faster – café, Müller, año, 日本 😀";
    const std::string utf8 = R"({"version": "1.6.0", "notes": ")" + notes + R"("})";
    const std::u16string utf16 = uR"({"version": "1.6.0", "notes": ")" +
                                 std::u16string(u"Faster – café, Müller, año, 日本 😀") + uR"("})";
    // Escapes are not processed in raw strings, so the accented letters stand in an ordinary
    // literal between two raw ones. Each is a single byte, such as E9 for é, which would not be
    // valid UTF-8 here.
    const std::string latin1 = R"({"version": "1.6.0", "notes": ")"
                               "caf\xe9, M\xfcller, a\xf1o"
                               R"("})";
    const std::string latin1Notes = "café, Müller, año";
    // Without a charset, or with an unknown one, the body is read as UTF-8. Plain utf-16 without a
    // mark works in both byte orders, so the order has to be found from the text itself. The last
    // two rows cannot be decoded: one has an odd number of bytes, the other half of a surrogate
    // pair.
    const struct {
        const char* contentType;
        std::string body;
        std::optional<std::string> notes;  // none: no record, reported
    } cases[] = {
        {"", utf8, notes},
        {"application/json", utf8, notes},
        {"application/json; charset=utf-8", utf8, notes},
        {"application/json; charset=x-unknown", utf8, notes},
        {"application/json; charset=ISO-8859-1", latin1, latin1Notes},
        {"text/plain;CHARSET=\"latin1\"", latin1, latin1Notes},
        {"application/json; charset=utf-16", utf16Bytes(utf16, false), notes},
        {"application/json; charset=utf-16", utf16Bytes(utf16, true), notes},
        {"application/json; charset=UTF-16LE", utf16Bytes(utf16, true), notes},
        {"application/json; charset=utf-16be", utf16Bytes(utf16, false), notes},
        {"", utf16Bytes(utf16, true, true), notes},
        {"", utf16Bytes(utf16, false, true), notes},
        {"application/json; charset=iso-8859-1", utf16Bytes(utf16, true, true), notes},
        {"", "\xEF\xBB\xBF" + utf8, notes},
        {"application/json; charset=iso-8859-1", "\xEF\xBB\xBF" + utf8, notes},
        {"application/json; charset=utf-16le", utf16Bytes(utf16, true) + "x", std::nullopt},
        {"application/json; charset=utf-16le", utf16Bytes(u"{\xD800}", true), std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the size instead of the body, whose bytes are not readable text in many of the
        // rows.
        SCOPED_TRACE(::testing::Message()
                     << "Content-Type: " << c.contentType << ", " << c.body.size() << " bytes");
        freshService();
        // Seven is odd, so pieces end in the middle of two-byte UTF-16 units. Decoding piece by
        // piece without keeping the spare byte would fail here.
        const auto info = checkAgainst(200, c.body, 7, c.contentType);
        EXPECT_EQ(info ? info->notes : std::nullopt, c.notes);
        EXPECT_EQ(reports.size(), c.notes ? 0u : 1u);
    }
}

TEST_F(UpdateServiceTest, ManifestNestedBeyondReasonIsReportedNotACrash) {
    // 100000 nested arrays would exhaust the stack of a parser that recurses without a depth
    // limit.
    const std::string deep =
        R"({"version": "1.6", "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The body has about 200000 bytes: pieces of 65536 make four deliveries, where the default of
    // 7 would make more than 28000.
    EXPECT_FALSE(checkAgainst(200, deep, 65536));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(UpdateServiceTest, SilentUpdateNeedsAPackageAddressThatIsNotBlank) {
    // Blankness is the whole test: white space counts as blank, while text that is no address at
    // all still passes.
    const struct {
        std::optional<std::string> packageUrl;
        bool silent;
    } cases[] = {
        {std::nullopt, false}, {"", false}, {" \t ", false}, {"x", true}, {"not a url", true}};
    for (const auto& c : cases) {
        UpdateInfo info{"1.6", std::nullopt, c.packageUrl, std::nullopt, std::nullopt, true};
        EXPECT_EQ(info.canSilentUpdate(), c.silent) << c.packageUrl.value_or("(none)");
    }
}

TEST_F(UpdateServiceTest, SilentUpdateLeavesFoldersOfPackageManagersToThem) {
    const std::wstring localAppData = L"C:\\Users\\Ann\\AppData\\Local";
    // Where winget's uninstall entries say it installed: a location given at install, and the
    // machine-wide folder.
    const PackageManagerFolders managed{
        localAppData,
        {L"D:\\Tools\\Lumivo", L"C:\\Program Files\\WinGet\\Packages\\Lumivo.Lumivo_x\\"}};
    // Paths match whatever their letter case, slash direction or closing slash. For scoop the
    // folder has to be `current` or a version below apps\lumivo, or lie inside one; apps\lumivo
    // itself and its `tools` do not count. For winget's default folder anything below Packages
    // counts, but not Packages itself. A recorded location has to match exactly, so D:\Tools and
    // D:\Tools\Lumivo\assets are both free to update.
    const struct {
        const wchar_t* installDir;
        bool silent;
    } cases[] = {
        {L"C:\\Users\\Ann\\Downloads\\Lumivo-1.5.3", true},
        {L"C:\\Users\\Ann\\scoop\\apps\\lumivo\\current", false},
        {L"D:\\Scoop\\Apps\\Lumivo\\CURRENT\\", false},
        {L"C:/Users/Ann/scoop/apps/lumivo/1.5.3", false},
        {L"C:\\ProgramData\\scoop\\apps\\lumivo\\current\\assets", false},
        {L"C:\\Users\\Ann\\scoop\\apps\\lumivo", true},
        {L"C:\\Users\\Ann\\scoop\\apps\\lumivo\\tools", true},
        {L"C:\\Users\\Ann\\scoop\\apps\\lumivo-beta\\current", true},
        {L"C:\\Users\\Ann\\scoop\\apps\\other\\current", true},
        {L"C:\\Users\\Ann\\AppData\\Local\\Microsoft\\WinGet\\Packages\\Lumivo.Lumivo_Microsoft."
         L"Winget.Source_8wekyb3d8bbwe",
         false},
        {L"c:/users/ann/appdata/local/microsoft/winget/packages/Lumivo.Lumivo_x", false},
        {L"C:\\Users\\Ann\\AppData\\Local\\Microsoft\\WinGet\\Packages", true},
        {L"C:\\Users\\Ann\\AppData\\Local\\Microsoft\\WinGet\\PackagesOld\\Lumivo", true},
        {L"C:\\Users\\Bob\\AppData\\Local\\Microsoft\\WinGet\\Packages\\Lumivo.Lumivo_x", true},
        {L"D:\\Tools\\Lumivo", false},
        {L"d:/tools/LUMIVO/", false},
        {L"C:\\Program Files\\WinGet\\Packages\\Lumivo.Lumivo_x", false},
        {L"D:\\Tools", true},
        {L"D:\\Tools\\Lumivo-old", true},
        {L"D:\\Tools\\Lumivo\\assets", true},
    };
    const UpdateInfo offer{"1.6",        std::nullopt, "https://x.example/p.zip",
                           std::nullopt, std::nullopt, true};
    for (const auto& c : cases) {
        EXPECT_EQ(offer.canSilentUpdate(c.installDir, managed), c.silent) << c.installDir;
    }
    // Without a package address nothing is installed in place, wherever Lumivo runs from.
    const UpdateInfo pageOnly{"1.6", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true};
    // Downloads is a folder that no package manager owns, so the missing address is the sole
    // reason for the refusal.
    EXPECT_FALSE(pageOnly.canSilentUpdate(L"C:\\Users\\Ann\\Downloads", managed));
    // Without LOCALAPPDATA, winget's default folder cannot be told: Lumivo updates itself.
    EXPECT_TRUE(offer.canSilentUpdate(
        L"C:\\Users\\Ann\\AppData\\Local\\Microsoft\\WinGet\\Packages\\Lumivo.Lumivo_x", {}));
}

TEST_F(UpdateServiceTest, SilentUpdateLeavesCopiesOfTheMsisToWindowsInstaller) {
    const std::wstring localAppData = L"C:\\Users\\Ann\\AppData\\Local";
    // Two folders appear both with and without the flag and give opposite answers, so the flag
    // decides and not the path. The last row fulfils both reasons for leaving the copy alone.
    const struct {
        const wchar_t* installDir;
        bool msiInstalled;
        bool silent;
    } cases[] = {
        // The MSIs' own folders, for the machine and for the user.
        {L"C:\\Program Files\\Lumivo", true, false},
        {L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Lumivo", true, false},
        // An administrator's own choice of folder (msiexec INSTALLFOLDER=...).
        {L"D:\\Apps\\Lumivo", true, false},
        // The ZIP unpacked where the README suggests, or where the MSIs install: it updates itself.
        {L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Lumivo", false, true},
        {L"C:\\Program Files\\Lumivo", false, true},
        // Installed by an MSI and inside winget's folder: still not updated in place.
        {L"C:\\Users\\Ann\\AppData\\Local\\Microsoft\\WinGet\\Packages\\Lumivo.Lumivo_x", true,
         false},
    };
    const UpdateInfo offer{"1.6",        std::nullopt, "https://x.example/p.zip",
                           std::nullopt, std::nullopt, true};
    for (const auto& c : cases) {
        // The list of recorded locations is empty, so what is left to refuse an update is the flag
        // or winget's default folder under localAppData.
        const PackageManagerFolders managed{localAppData, {}, c.msiInstalled};
        EXPECT_EQ(offer.canSilentUpdate(c.installDir, managed), c.silent)
            << c.installDir << (c.msiInstalled ? L" (MSI)" : L" (ZIP)");
    }
}

TEST_F(UpdateServiceTest, ACopyIsTheMsisWhenItsFolderHoldsTheirMarkerFile) {
    TempFolder root;
    const auto installDir = root.path() / "Lumivo";
    std::filesystem::create_directories(installDir / "assets");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the next line looks. The program alone does not make a copy an installed one.
    std::ofstream(installDir / "Lumivo.exe") << "exe";
    EXPECT_FALSE(installedByMsi(installDir));
    // A folder of that name is no marker: only the file that the MSI installs is.
    std::filesystem::create_directories(installDir / std::string(kMsiInstallMarkerName));
    EXPECT_FALSE(installedByMsi(installDir));
    // The folder has to go first, as no file can be created under a name that a folder holds.
    std::filesystem::remove(installDir / std::string(kMsiInstallMarkerName));
    std::ofstream(installDir / std::string(kMsiInstallMarkerName)) << "installed by an MSI";
    EXPECT_TRUE(installedByMsi(installDir));
    // The marker beside Lumivo.exe counts, not one in a subfolder or above.
    EXPECT_FALSE(installedByMsi(installDir / "assets"));
    // A folder that does not exist gives a plain no instead of an exception.
    EXPECT_FALSE(installedByMsi(root.path() / "missing"));
}

TEST_F(UpdateServiceTest, ComparesDigitRunsWithTheRunningVersion) {
    const struct {
        const char* version;
        bool newer;
    } cases[] = {
        {"1.5.10", true},
        {"1.6", true},
        {"2", true},
        {"1.5.3-beta2", true},
        {"1.5.4", true},
        {"1.5.3.0.1", true},
        {"v1..6", true},
        {"01.05.004", true},
        {"1.5.3", false},
        {"1.5.3.0", false},
        {"1.5", false},
        {"1.4.99", false},
        {"0001.5.3", false},
        {"release", false},
        {"1.5.3-rc", false},
        {"0.99.99", false},
        {"9223372036854775807", true},                  // the largest number that fits
        {"1.5.000000000000000000000000000003", false},  // leading zeros never overflow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        freshService();
        const auto info = checkAgainst(200, std::string(R"({"version": ")") + c.version + "\"}");
        // An older or equal version still gives a record. Whoever receives it has to look at
        // isNewer, as the presence of a record says nothing about that.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->isNewer, c.newer);
    }
}

TEST_F(UpdateServiceTest, AVersionNumberBeyondSixtyFourBitsIsReported) {
    // The second number is 2^63, one more than the largest signed 64-bit value, which the table
    // above accepts. No record results, rather than a wrapped or clamped number.
    EXPECT_FALSE(checkAgainst(200, R"({"version": "1.9223372036854775808"})"));
    // An assertion and not an expectation, because the next line reads the first report. That
    // report has to quote the number at fault.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("9223372036854775808"), std::string::npos) << reports[0];
}

TEST_F(UpdateServiceTest, AnyStatusButOkYieldsNothingAndIsNotReported) {
    // 201 and 204 are successes in HTTP but count as no answer here: 200 is required. The body
    // offers version 9, so a record would appear if the status were overlooked.
    for (const int status : {404, 500, 204, 201, 301}) {
        SCOPED_TRACE(status);
        freshService();
        EXPECT_FALSE(checkAgainst(status, R"({"version": "9"})"));
        EXPECT_TRUE(http.last().cancelled()) << "the body is not awaited";
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(UpdateServiceTest, NetworkFailureIsReported) {
    http.server = [](FakeHttpClient::Exchange& e) { e.fail("name not resolved (12007)"); };
    startCheck();
    timers.runPosted();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(reports, std::vector<std::string>{"name not resolved (12007)"});
}

TEST_F(UpdateServiceTest, BrokenTransferIsReported) {
    http.server = [](FakeHttpClient::Exchange& e) {
        // Declares 100 bytes and sends 12 before the break. What has arrived by then is dropped,
        // and the break gives one report, not a second one for unfinished JSON.
        e.respond(200, 100);
        e.sendBody(R"({"version": )");
        e.fail("connection reset");
    };
    startCheck();
    timers.runPosted();
    EXPECT_FALSE(result);
    EXPECT_EQ(reports, std::vector<std::string>{"connection reset"});
}

TEST_F(UpdateServiceTest, ServerThatNeverAnswersYieldsNothingAfterEightSeconds) {
    startCheck();
    // 7999 ms and 1 ms reach the limit of 8000 exactly, which shows that the check ends neither
    // early nor late.
    timers.advance(7999ms);
    EXPECT_EQ(completions, 0);
    timers.advance(1ms);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(http.last().cancelled());

    // Its late answer is ignored.
    http.last().serve(200, R"({"version": "9"})");
    // Gives the late answer its chance to be delivered. The count has to stay at one, since the
    // check is already over.
    timers.advance(1s);
    EXPECT_EQ(completions, 1);
}

TEST_F(UpdateServiceTest, TheEightSecondsIncludeTheBody) {
    startCheck();
    auto& exchange = http.last();
    timers.advance(1s);
    exchange.respond(200, 20);
    exchange.sendBody(R"({"version":)");
    // 1 s and 7 s make the eight seconds. The response after one second does not stop the clock,
    // and the 11 bytes of 20 received so far are no answer.
    timers.advance(7s);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(UpdateServiceTest, AnAnswerJustInTimeCounts) {
    startCheck();
    timers.advance(7s);
    http.last().serve(200, R"({"version": "1.6"})");
    // Brings the clock to 7.999 s, one millisecond before the limit, and delivers the answer on
    // the way.
    timers.advance(999ms);
    ASSERT_EQ(completions, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->version, "1.6");
    // Runs well past the moment when the limit would have struck. A finished check has to drop its
    // timer, or it would complete a second time here.
    timers.advance(10s);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(timers.activeTimers(), 0u);
}

TEST_F(UpdateServiceTest, ARequestThatCannotStartCompletesLaterAndIsReported) {
    http.refuseToStart = true;
    startCheck();
    EXPECT_EQ(completions, 0) << "never completes from inside check()";
    // Lets no time pass but runs what is waiting. The failure is therefore handed on at the next
    // turn of the scheduler and does not wait for the eight seconds.
    timers.advance(0ms);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(reports, std::vector<std::string>{"malformed address"});
}

TEST_F(UpdateServiceTest, WorksWithoutACrashReporter) {
    // Takes away the hook that the fixture sets. The failure below has to end the check as usual,
    // so the service must look whether a hook is there before it calls it.
    service->captureError = nullptr;
    http.server = [](FakeHttpClient::Exchange& e) { e.fail("offline"); };
    startCheck();
    timers.runPosted();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(result);
}

TEST_F(UpdateServiceTest, DestroyingTheServiceAbandonsTheCheck) {
    startCheck();
    // The complete answer is already waiting in the scheduler when the service goes. It must find
    // no one to call, neither the completion nor the destroyed service.
    http.last().serve(200, R"({"version": "9"})");
    service.reset();
    EXPECT_TRUE(http.last().cancelled());
    timers.advance(10s);
    EXPECT_EQ(completions, 0);
}

TEST_F(UpdateServiceTest, TheCompletionMayDestroyTheService) {
    http.server = [](FakeHttpClient::Exchange& e) { e.serve(200, R"({"version": "9"})"); };
    std::optional<UpdateInfo> seen;
    service->check([&](std::optional<UpdateInfo> info) {
        seen = std::move(info);
        // Destroys the service while its own callback is still running. The record is moved into a
        // local variable first, and the service must not use its members after this call.
        service.reset();
    });
    timers.runPosted();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->version, "9");
    EXPECT_FALSE(service);
}

}  // namespace
}  // namespace lumivo::testing
