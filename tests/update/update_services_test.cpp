// The update check and the download-and-stage step over the program's HTTP client (WinHTTP in a
// child Lumivo.exe) and BCrypt, against every case of the loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/services/update_applier.h"
#include "core/services/update_service.h"
#include "support/error_text.h"
#include "support/program_http_client.h"
#include "support/recording_launcher.h"
#include "support/temp_profile.h"
#include "update/test_server.h"
#include "win32/bcrypt_sha256.h"
#include "win32/dispatcher.h"
#include "win32/message_pump.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using testing::siteOf;
using win32::testing::pumpUntil;

// Lists the regular files as sorted relative paths with forward slashes, such as
// "assets/logo.png". Sorting is needed because directory iteration has no guaranteed order. A
// missing folder gives an empty list, so a case that stages nothing passes whether or not the
// folder was made, and an empty subfolder does not show.
std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        // u8string holds char8_t, which does not convert to std::string, so the UTF-8 bytes are
        // copied over one by one.
        const std::u8string name = item.path().lexically_relative(folder).generic_u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the tests one path to follow: check() turns a case name into an UpdateInfo, and stage()
// turns that into a result. Both start asynchronous work and pump this thread until the callback
// has run. They append to the shared reports and progress, and neither clears them, so a test that
// counts entries per attempt must clear them itself.
class UpdateServicesTest : public ::testing::Test {
protected:
    // The manifest of a case, as the program's check reads it.
    std::optional<UpdateInfo> check(const std::string& name) {
        // The service is local and its callback writes to locals of this function, so the pump
        // below has to see the answer before the function returns.
        UpdateService service(http, loop, siteOf(name));
        service.captureError = [this](std::exception_ptr e) {
            reports.push_back(testing::whatOf(e));
        };
        // A flag of its own is needed because an empty result is a valid answer: "status-404"
        // calls back with no info, which info alone could not tell from no callback yet.
        bool done = false;
        std::optional<UpdateInfo> info;
        service.check([&](std::optional<UpdateInfo> result) {
            info = std::move(result);
            done = true;
        });
        // The 15 seconds must stay above the check's own limit of eight, or the "silent" case
        // would end here instead of in its callback.
        EXPECT_TRUE(pumpUntil([&] { return done; }, 15s)) << name;
        return info;
    }

    // Stages below the test's own temporary folder, with a new applier for each attempt.
    UpdateApplyResult stage(const UpdateInfo& info) {
        UpdateApplier applier(http, loop, sha256, launcher, folder.path() / "install", workDir);
        return stage(applier, info);
    }

    // Takes the applier from the caller so that a test can build one without a work folder and
    // exercise the default.
    UpdateApplyResult stage(UpdateApplier& applier, const UpdateInfo& info) {
        applier.captureError = [this](std::exception_ptr e) {
            reports.push_back(testing::whatOf(e));
        };
        std::optional<UpdateApplyResult> result;
        applier.downloadAndStage(
            info.packageUrl.value_or(""), info.sha256,
            [this](double fraction) { progress.push_back(fraction); },
            [&](UpdateApplyResult r) { result = std::move(r); });
        EXPECT_TRUE(pumpUntil([&] { return result.has_value(); }, 15s));
        // After a timeout there is no result to read. This substitute is not ok and its message
        // matches no expected one, so the caller's comparisons fail instead of reading an empty
        // optional.
        return result.value_or(UpdateApplyResult{false, "(no result)"});
    }

    // The order of these members matters. The network client is built on the loop and http refers
    // into the network, so the loop comes first and is destroyed last. Likewise workDir is
    // computed from folder and must follow it.
    win32::Dispatcher loop;
    testing::ProgramHttpClient network{loop};
    HttpClient& http = network.client;
    win32::BcryptSha256Provider sha256;
    testing::RecordingLauncher launcher;
    testing::TempFolder folder;
    const std::filesystem::path workDir = folder.path() / "LumivoUpdate";
    std::vector<std::string> reports;
    std::vector<double> progress;
};

TEST_F(UpdateServicesTest, CheckReadsEachManifestAndReportsOnlyTheUnexpected) {
    // An empty version means that the check should yield no info at all. HTTP error statuses and a
    // blank version end that way quietly, while a body that cannot be parsed, or has the wrong
    // types, is also reported once.
    const struct {
        const char* name;
        std::optional<std::string> version;
        bool isNewer;
        bool reported;
    } cases[] = {
        {"newer", "1.6.0", true, false},
        {"same", "1.5.3", false, false},
        {"version-number", "2", true, false},
        {"blank-version", std::nullopt, false, false},
        {"status-404", std::nullopt, false, false},
        {"status-500", std::nullopt, false, false},
        {"not-json", std::nullopt, false, true},
        {"wrong-types", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const std::optional<UpdateInfo> info = check(c.name);
        // Stopping here on a mismatch is what makes *c.version valid below: if info is present, so
        // is the expected version.
        ASSERT_EQ(info.has_value(), c.version.has_value());
        if (info) {
            EXPECT_EQ(info->version, *c.version);
            EXPECT_EQ(info->isNewer, c.isNewer);
        }
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
    }
    // The table covers only version and isNewer, so the manifest is read once more for its other
    // fields.
    const std::optional<UpdateInfo> newer = check("newer");
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->notes, "Faster start-up.");
    EXPECT_TRUE(newer->canSilentUpdate());
}

TEST_F(UpdateServicesTest, ASiteThatNeverAnswersGivesNothingAfterEightSeconds) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(check("silent"));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The 100 ms of slack allow for timer granularity. The upper bound stays below the 15 seconds
    // of the pump, so a late answer fails here as a late one.
    EXPECT_GE(waited, 8s - 100ms);
    EXPECT_LT(waited, 12s);
    // The check's own limit ended it, not one of WinHTTP's shorter timeouts.
    EXPECT_EQ(reports, (std::vector<std::string>{"The update check had no answer in time"}));
}

TEST_F(UpdateServicesTest, StagesEachPackageOrSaysWhyNot) {
    const std::string ready = "Update ready to install.";
    const std::string integrity = "Update package failed integrity check.";
    const std::vector<std::string> release = {"Lumivo.exe", "assets/logo.png", "notes.txt"};
    // The staged list is what remains on disk, not proof of success: "two-roots" fails, yet its
    // two files stay below the staging folder. Only message and ok tell whether the package is
    // ready.
    const struct {
        const char* name;
        std::string message;
        std::vector<std::string> staged;
        bool reported;
    } cases[] = {
        {"newer", ready, release, false},
        {"newer-chunked", ready, release, false},
        {"capital-digest", ready, release, false},
        {"single-root", ready, {"Lumivo.exe", "data/app.so"}, false},
        {"backslash", ready, {"Lumivo.exe", "data/app.so"}, false},
        {"traversal", ready, {"Lumivo.exe", "data/kept.txt"}, false},
        {"two-roots",
         "Update package missing Lumivo.exe. Zip should contain Release folder contents at root.",
         {"Other/readme.txt", "Release/Lumivo.exe"},
         false},
        {"folders-only", "Update package is empty.", {}, false},
        {"wrong-digest", integrity, {}, false},
        {"no-digest", integrity, {}, false},
        {"package-404", "Download failed (404).", {}, false},
        {"not-a-zip", "Update download failed.", {}, true},
        {"cut", "Update download failed.", {}, true},
        {"overlong", ready, release, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UpdateInfo> info = check(c.name);
        // This holds for "no-digest" too, so the check lets a manifest without a digest through
        // and it is the applier that refuses the package.
        ASSERT_TRUE(info && info->canSilentUpdate());
        // Cleared after the check, so that the count below covers the staging step alone.
        reports.clear();
        const UpdateApplyResult result = stage(*info);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.ok, c.message == ready);
        // All cases share one work folder, so this also shows that an attempt removes the files of
        // the one before: "folders-only" must find nothing of the two files that "two-roots" left.
        EXPECT_EQ(filesBelow(workDir / "staged"), c.staged);
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
        // Nothing of a traversal entry lands beside the staging folder or above the work folder.
        for (const std::string& file : filesBelow(folder.path())) {
            EXPECT_TRUE(file.starts_with("LumivoUpdate/staged/") ||
                        file == "LumivoUpdate/update.zip")
                << file;
        }
    }
}

TEST_F(UpdateServicesTest, ProgressFollowsTheBodyOnlyWhenItsLengthIsDeclared) {
    const std::optional<UpdateInfo> declared = check("newer-slow");
    ASSERT_TRUE(declared);
    ASSERT_TRUE(stage(*declared).ok);
    // Six is the least that leaves room for two values from the body: 0.05 first, then the body's,
    // then the fixed 0.65, 0.75 and 1.0.
    ASSERT_GE(progress.size(), 6u);
    EXPECT_EQ(progress.front(), 0.05);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress[1], 0.05);
    // The fourth value from the end is the last one from the body; with six entries it is
    // progress[2]. The body's share ends at 0.60, and 1e-9 absorbs floating-point rounding.
    EXPECT_LE(progress[progress.size() - 4], 0.60 + 1e-9);
    EXPECT_EQ(std::vector<double>(progress.end() - 3, progress.end()),
              (std::vector<double>{0.65, 0.75, 1.0}));

    progress.clear();
    const std::optional<UpdateInfo> chunked = check("newer-chunked");
    ASSERT_TRUE(chunked);
    ASSERT_TRUE(stage(*chunked).ok);
    // With no declared length there is no fraction to compute, so progress jumps from 0.05
    // straight to 0.65.
    EXPECT_EQ(progress, (std::vector<double>{0.05, 0.65, 0.75, 1.0}));
}

// The user's temporary folder on a file system of 256 KiB: a package that does not fit, as the
// download or only once unpacked, fails the attempt, and nothing of it is called ready.
TEST_F(UpdateServicesTest, ATemporaryFolderWithoutRoomFailsTheAttemptAndNothingIsReady) {
    const char* tinyFolder = std::getenv("LUMIVO_TEST_TINY_TEMP");
    if (!tinyFolder || !*tinyFolder) {
        GTEST_SKIP() << "LUMIVO_TEST_TINY_TEMP is not set: scripts/test.sh names its tiny tmpfs "
                        "there when it can mount one";
    }
    const std::filesystem::path tiny = tinyFolder;
    // Both variables must stay set for the whole test, because the appliers below are given no
    // work folder and fall back on the default one.
    const testing::ScopedEnvironment tmp("TMP", tiny);
    const testing::ScopedEnvironment temp("TEMP", tiny);
    const std::filesystem::path work = UpdateApplier::defaultWorkDir().native();
    // Guards the remove_all at the end: if the default work folder lay elsewhere, the test would
    // fill and then delete a folder outside the tiny file system. equivalent() compares the
    // folders themselves, so two spellings of one path still match.
    ASSERT_TRUE(std::filesystem::equivalent(work.parent_path(), tiny)) << work;
    const struct {
        const char* name;
        std::vector<std::string> left;  // below the staging folder, until the next attempt
    } cases[] = {
        {"big", {}},
        {"big-unpacked", {"Lumivo.exe", "data/zeros.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UpdateInfo> info = check(c.name);
        ASSERT_TRUE(info && info->canSilentUpdate());
        reports.clear();
        // Each attempt first clears what the one before left on the full file system.
        UpdateApplier applier(http, loop, sha256, launcher, folder.path() / "install");
        const UpdateApplyResult result = stage(applier, *info);
        EXPECT_EQ(result, (UpdateApplyResult{false, "Update download failed."}));
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(filesBelow(work / "staged"), c.left);
        // back() on an empty vector is undefined, so this has to stop the test first.
        ASSERT_FALSE(progress.empty());
        EXPECT_LT(progress.back(), 1.0) << "never reported as staged";
        progress.clear();
    }
    // With the work folder gone, an empty file system shows that the attempts wrote nothing beside
    // it.
    std::filesystem::remove_all(work);
    EXPECT_TRUE(std::filesystem::is_empty(tiny));
}

}  // namespace
}  // namespace lumivo
