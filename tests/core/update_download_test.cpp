// Downloading and verifying the update package: the request, progress, digest and failures.
#include <gtest/gtest.h>

#include "support/applier_fixture.h"
#include "support/file_bytes.h"
#include "support/zip_writer.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

const char* const kFailed = "Update download failed.";
const char* const kIntegrity = "Update package failed integrity check.";
const char* const kReady = "Update ready to install.";

// A release of 1000 bytes exactly, so that quarters of it are whole chunks.
std::string thousandBytePackage() {
    // Staging drops the archive's Release/ folder, so this program ends up as staged/Lumivo.exe.
    return ZipWriter().deflated("Release/Lumivo.exe", "MZ program").totalSize(1000).bytes();
}

class UpdateDownloadTest : public ApplierFixture {};

// Ties digestOf() to a known SHA-256 value. Other tests take their expected digests from that
// helper, so a helper with the wrong algorithm could otherwise agree with itself unnoticed.
TEST_F(UpdateDownloadTest, TheDigestTheTestsUseIsSha256) {
    EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(UpdateDownloadTest, AsksForThePackageUnchangedWithTheUserAgentAndAResponseLimitOnly) {
    start(std::nullopt);
    ASSERT_EQ(http.requests(), 1u);
    const HttpRequest& request = http.last().request;
    EXPECT_EQ(request.url, kPackageUrl);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(request.headers, (Headers{{"User-Agent", "Lumivo/1.5.3"}}));
    // 600000 ms are the ten minutes that NoResponseWithinTenMinutesFailsAndIsReported plays
    // through. The absent total is what lets a slow body go on for hours in TheBodyHasNoTimeLimit.
    EXPECT_EQ(request.limits.untilResponse, std::chrono::milliseconds(600000));
    EXPECT_EQ(request.limits.total, std::nullopt);
}

TEST_F(UpdateDownloadTest, ProgressFollowsTheDeclaredLength) {
    const std::string package = thousandBytePackage();
    ASSERT_EQ(package.size(), 1000u);
    start(digestOf(package));
    auto& exchange = http.last();
    exchange.respond(200, 1000);
    exchange.sendBody(package.substr(0, 250));
    exchange.sendBody(package.substr(250, 250));
    exchange.sendBody(package.substr(500));
    exchange.finish();
    settle();

    ASSERT_EQ(result, (UpdateApplyResult{true, kReady}));
    // The transfer fills the range from 0.05 to 0.6 in proportion to the bytes received: 250 of
    // 1000 give 0.05 + 0.55 * 0.25 = 0.1875, 500 give 0.325 and 1000 give 0.6. The values after
    // that belong to the steps that follow the transfer.
    expectProgress({0.05, 0.1875, 0.325, 0.6, 0.65, 0.75, 1.0});
}

TEST_F(UpdateDownloadTest, WithoutADeclaredLengthProgressJumpsFromStartToDownloaded) {
    const std::string package = thousandBytePackage();
    EXPECT_EQ(stageServed(package, digestOf(package), false), (UpdateApplyResult{true, kReady}));
    // The last argument above withholds the length. With nothing to divide by, no value between
    // 0.05 and 0.65 is reported, not even 0.6.
    expectProgress({0.05, 0.65, 0.75, 1.0});
}

TEST_F(UpdateDownloadTest, TheDownloadedFileIsThePackage) {
    const std::string package = thousandBytePackage();
    stageServed(package);
    EXPECT_EQ(readBytes(workDir / "update.zip"), package);
}

TEST_F(UpdateDownloadTest, DigestCases) {
    const std::string package = thousandBytePackage();
    const std::string digest = digestOf(package);
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string wrong = digest;
    // Picks a digit that differs from the one there, whatever the digest is, so the string keeps
    // its length and form and is still wrong.
    wrong[10] = wrong[10] == '0' ? '1' : '0';

    // Letter case and surrounding white space do not matter. A digest that is absent, blank, 63 or
    // 65 characters long or one digit off is refused, so leaving it out is no way to skip the
    // check.
    const struct {
        std::optional<std::string> expected;
        bool ok;
    } cases[] = {
        {digest, true},
        {"  " + upper + "\t\n", true},
        {std::nullopt, false},
        {"", false},
        {"   ", false},
        {wrong, false},
        {digest.substr(0, 63), false},
        {digest + "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.value_or("(none)"));
        freshApplier();
        const UpdateApplyResult r = stageServed(package, c.expected);
        const UpdateApplyResult expected{c.ok, c.ok ? kReady : kIntegrity};
        EXPECT_EQ(r, expected);
        EXPECT_TRUE(reports.empty());
        if (!c.ok) {
            // 0.65 is reported before the digest is judged and 0.75 after it has passed, so a
            // refused package stops here. The package itself stays on disk.
            expectProgress({0.05, 0.6, 0.65});
            EXPECT_EQ(namesBelow(stagingDir()), Names{}) << "nothing is unpacked";
            EXPECT_EQ(readBytes(workDir / "update.zip"), package);
        }
    }
}

TEST_F(UpdateDownloadTest, AStatusOtherThanOkEndsWithTheCode) {
    for (const int status : {404, 500, 302}) {
        SCOPED_TRACE(status);
        freshApplier();
        http.server = [status](FakeHttpClient::Exchange& e) { e.serve(status, "<html/>"); };
        start(std::nullopt);
        settle();
        EXPECT_EQ(result,
                  (UpdateApplyResult{false, "Download failed (" + std::to_string(status) + ")."}));
        // Progress stays at its start value: the status is judged before any of the body is
        // counted.
        EXPECT_EQ(progress, std::vector<double>{0.05});
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(namesBelow(workDir), Names{"staged"}) << "the empty folders stay";
        EXPECT_TRUE(http.last().cancelled());
    }
}

TEST_F(UpdateDownloadTest, ABrokenTransferFailsAndIsReported) {
    // The digest has a valid form but fits no data here. The transfer breaks before it could be
    // compared, so the outcome is kFailed and not kIntegrity.
    start(std::string(64, 'a'));
    auto& exchange = http.last();
    exchange.respond(200, 1000);
    exchange.sendBody(std::string(250, 'x'));
    exchange.fail("connection reset (12030)");
    settle();
    EXPECT_EQ(result, (UpdateApplyResult{false, kFailed}));
    EXPECT_EQ(reports, Names{"connection reset (12030)"});
    expectProgress({0.05, 0.1875});
}

TEST_F(UpdateDownloadTest, NoResponseWithinTenMinutesFailsAndIsReported) {
    start(std::nullopt);
    timers.advance(599s);
    EXPECT_EQ(completions, 0);
    // 599 s and 1 s reach the 600000 ms limit exactly, and the step before shows that it does not
    // fire early. The completion runs inside advance(), without settle().
    timers.advance(1s);
    EXPECT_EQ(result, (UpdateApplyResult{false, kFailed}));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(http.last().cancelled());

    http.last().serve(200, thousandBytePackage());  // too late: ignored
    settle();
    EXPECT_EQ(completions, 1);
}

TEST_F(UpdateDownloadTest, TheBodyHasNoTimeLimit) {
    const std::string package = thousandBytePackage();
    start(digestOf(package));
    auto& exchange = http.last();
    timers.advance(599s);
    exchange.respond(200, 1000);
    // Hands the response over while the clock stands at 599 s, so that the wait for it is over
    // before the first hour passes below.
    timers.runPosted();
    // Ten pieces of 100 bytes, each sent after another hour, make the body last ten hours against
    // a response limit of ten minutes.
    for (std::size_t at = 0; at < package.size(); at += 100) {
        timers.advance(1h);
        exchange.sendBody(package.substr(at, 100));
    }
    exchange.finish();
    settle();
    EXPECT_EQ(result, (UpdateApplyResult{true, kReady}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(UpdateDownloadTest, ARequestThatCannotStartCompletesLaterAndIsReported) {
    http.refuseToStart = true;
    start(std::nullopt);
    EXPECT_EQ(completions, 0) << "never completes from inside downloadAndStage()";
    settle();
    EXPECT_EQ(result, (UpdateApplyResult{false, kFailed}));
    EXPECT_EQ(reports, Names{"malformed address"});
}

TEST_F(UpdateDownloadTest, AWorkFolderThatCannotBeMadeFailsAndIsReported) {
    std::filesystem::create_directories(workDir.parent_path().parent_path());
    writeBytes(workDir.parent_path(), "a file where the temporary folder should be");
    start(std::nullopt);
    settle();
    EXPECT_EQ(result, (UpdateApplyResult{false, kFailed}));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(http.requests(), 0u);
    // Even 0.05 is missing and no request was made: the folder is prepared before both.
    EXPECT_TRUE(progress.empty());
}

// The user's temporary folder is looked for by each attempt, never when the applier is made: a
// Temp folder that has gone is made again with its parents, and one that cannot be made fails
// that attempt alone.
TEST_F(UpdateDownloadTest, TheDefaultWorkFolderIsFoundAndMadeByTheAttempt) {
    writeBytes(root.path() / "file", "a file where a folder should be");
    const struct {
        const char* name;
        std::filesystem::path temp;
        UpdateApplyResult result;
    } cases[] = {
        {"gone", root.path() / "gone" / "Temp", {true, kReady}},
        {"unusable", root.path() / "file" / "Temp", {false, kFailed}},
    };
    const std::string package = thousandBytePackage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whichever the system reads: TMPDIR on Linux, TMP on Windows.
        const ScopedEnvironment tmpdir("TMPDIR", c.temp);
        const ScopedEnvironment tmp("TMP", c.temp);
        const ScopedEnvironment temp("TEMP", c.temp);
        freshApplier();
        // No work folder is passed, so this applier looks for its own. It replaces the one from
        // freshApplier(), so captureError has to be set again for `reports` to fill.
        applier = std::make_unique<UpdateApplier>(http, timers, sha256, launcher, installDir);
        applier->captureError = [this](std::exception_ptr e) { reports.push_back(whatOf(e)); };

        EXPECT_EQ(stageServed(package), c.result);
        EXPECT_EQ(reports.size(), c.result.ok ? 0u : 1u);
        EXPECT_EQ(std::filesystem::exists(c.temp / "LumivoUpdate" / "staged" / "Lumivo.exe"),
                  c.result.ok);
    }
}

TEST_F(UpdateDownloadTest, EachAttemptStartsFromAnEmptyWorkFolder) {
    // Leaves an unpacked file, a script and a package behind. The attempt that follows ends with
    // 404, so their removal cannot be the effect of a new package unpacked over them.
    std::filesystem::create_directories(stagingDir() / "old");
    writeBytes(stagingDir() / "old" / "stale.dll", "stale");
    writeBytes(workDir / "apply_update.bat", "@echo off\n");
    writeBytes(workDir / "update.zip", "an earlier package");

    http.server = [](FakeHttpClient::Exchange& e) { e.serve(404, ""); };
    start(std::nullopt);
    settle();
    EXPECT_EQ(namesBelow(workDir), Names{"staged"});

    freshApplier();
    const std::string package = thousandBytePackage();
    EXPECT_EQ(stageServed(package), (UpdateApplyResult{true, kReady}));
    EXPECT_EQ(namesBelow(workDir), (Names{"staged", "staged/Lumivo.exe", "update.zip"}));
}

TEST_F(UpdateDownloadTest, DestroyingTheApplierAbandonsTheAttempt) {
    start(std::nullopt);
    auto& exchange = http.last();
    exchange.respond(200, 1000);
    exchange.sendBody(std::string(100, 'x'));
    settle();
    applier.reset();
    EXPECT_TRUE(exchange.cancelled());
    // The exchange belongs to http and outlives the applier. Its end comes after the applier has
    // gone and must not reach the completion.
    exchange.finish();
    timers.advance(1h);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(timers.activeTimers(), 0u);
}

TEST_F(UpdateDownloadTest, TheCompletionMayDestroyTheApplier) {
    const std::string package = thousandBytePackage();
    http.server = [package](FakeHttpClient::Exchange& e) { e.serve(200, package); };
    std::optional<UpdateApplyResult> seen;
    applier->downloadAndStage(
        kPackageUrl, digestOf(package), [](double) {},
        [&](UpdateApplyResult r) {
            seen = std::move(r);
            // The result is moved out before the applier goes. The applier must not touch its own
            // members once this callback returns.
            applier.reset();
        });
    settle();
    EXPECT_EQ(seen, (UpdateApplyResult{true, kReady}));
    EXPECT_FALSE(applier);
}

}  // namespace
}  // namespace lumivo::testing
