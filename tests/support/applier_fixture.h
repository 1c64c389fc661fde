/*
 * Runs an UpdateApplier against a fake server on hand-driven timers, so a download moves on only
 * when the test runs the queued tasks. start() begins an attempt, settle() runs what it posted,
 * and the callbacks leave their traces in progress, reports, completions and result; stageServed()
 * does the whole sequence. Those records add up across attempts, so a second attempt in one test
 * needs freshApplier() first, or the check for exactly one completion fails.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/update_applier.h"
#include "error_text.h"
#include "fake_http_client.h"
#include "manual_clock.h"
#include "manual_scheduler.h"
#include "recording_launcher.h"
#include "system_sha256.h"
#include "temp_profile.h"

namespace lumivo::testing {

// An update applier over a fake server, with its installation and work folders in a temporary
// folder, and everything it reports recorded.
class ApplierFixture : public ::testing::Test {
protected:
    static constexpr const char* kPackageUrl = "http://127.0.0.1:8765/files/Lumivo-1.6.0.zip";

    ApplierFixture() {
        std::filesystem::create_directories(installDir);
        freshApplier();
    }

    // A new applier for the next attempt, with nothing seen yet.
    void freshApplier() {
        // The assignment destroys the old applier, and the records are cleared only afterwards, so
        // whatever it reports while going away is wiped too.
        applier =
            std::make_unique<UpdateApplier>(http, timers, sha256, launcher, installDir, workDir);
        applier->captureError = [this](std::exception_ptr e) { reports.push_back(whatOf(e)); };
        progress.clear();
        reports.clear();
        completions = 0;
        result.reset();
    }

    void start(const std::optional<std::string>& digest) {
        applier->downloadAndStage(
            kPackageUrl, digest, [this](double f) { progress.push_back(f); },
            [this](UpdateApplyResult r) {
                // The count reveals a second completion, which result alone would hide by being
                // overwritten.
                ++completions;
                result = std::move(r);
            });
    }

    // Runs every task that is due now, and the zero-delay steps that those start.
    void settle() {
        // Advancing by zero leaves timers that are not yet due waiting; the repeated rounds give
        // tasks posted by earlier tasks their turn.
        for (int round = 0; round < 8; ++round) timers.advance(std::chrono::milliseconds::zero());
    }

    // One attempt against a server that sends `package` at once.
    UpdateApplyResult stageServed(const std::string& package,
                                  const std::optional<std::string>& digest,
                                  bool declareLength = true) {
        // The package is captured by copy because this server stays installed for later requests.
        // A body of 10000 bytes arrives as chunks of 4096, 4096 and 1808.
        http.server = [package, declareLength](FakeHttpClient::Exchange& e) {
            e.serve(200, package, declareLength);
        };
        start(digest);
        settle();
        EXPECT_EQ(completions, 1);
        return result.value_or(UpdateApplyResult{false, "(no result)"});
    }

    UpdateApplyResult stageServed(const std::string& package) {
        return stageServed(package, digestOf(package));
    }

    std::string digestOf(const std::string& bytes) const {
        auto digest = sha256.start();
        digest->update(bytes);
        return digest->finish();
    }

    void expectProgress(const std::vector<double>& expected) const {
        // A size mismatch leaves this helper before the loop could index past the end, but the
        // calling test goes on.
        ASSERT_EQ(progress.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(progress[i], expected[i]) << "report " << i;
        }
    }

    std::filesystem::path stagingDir() const { return workDir / "staged"; }

    // The relative names of the files and folders below `folder`, '/'-separated and sorted.
    static std::vector<std::string> namesBelow(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        if (!std::filesystem::exists(folder)) return names;
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
            // A u8string does not convert to std::string, so its UTF-8 bytes are copied over one
            // by one.
            const std::u8string name = item.path().lexically_relative(folder).generic_u8string();
            names.emplace_back(name.begin(), name.end());
        }
        // Directory iteration has no specified order, so only the sorted list can be compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declaration order matters: the paths need root, the timers need the clock, and the applier
    // is destroyed before everything it was given.
    TempFolder root;
    const std::filesystem::path installDir = root.path() / "install";
    const std::filesystem::path workDir = root.path() / "temp" / "LumivoUpdate";

    ManualClock clock;
    ManualScheduler timers{clock};
    FakeHttpClient http{timers};
    SystemSha256Provider sha256;
    RecordingLauncher launcher;
    std::unique_ptr<UpdateApplier> applier;

    std::vector<double> progress;
    std::vector<std::string> reports;
    int completions = 0;
    std::optional<UpdateApplyResult> result;
};

}  // namespace lumivo::testing
