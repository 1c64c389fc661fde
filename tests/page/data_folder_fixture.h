#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "core/services/analytics_service.h"
#include "page_fixture.h"
#include "support/error_text.h"
#include "support/file_bytes.h"
#include "support/shared_history.h"
#include "support/temp_profile.h"
#include "win32/unhandled_error.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {

// Takes every free byte of the file system under `folder` while it lives, so that writes there
// fail as on a full disk. Unlike an access list or the read-only attribute, which Wine running
// as root does not enforce on folders, a full disk refuses root too.
class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& folder) : _filler(folder / "filler.bin") {
        const HANDLE opened = CreateFileW(_filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) return;
        const win32::UniqueHandle file(opened);
        static const char kZeros[65536] = {};
        // Ever smaller pieces, so that the last partly used block is filled too.
        for (DWORD piece = sizeof kZeros; piece > 0; piece /= 16) {
            DWORD written = 0;
            while (WriteFile(file.get(), kZeros, piece, &written, nullptr) && written == piece) {
            }
        }
    }
    ~FullDisk() {
        std::error_code ignored;
        std::filesystem::remove(_filler, ignored);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    std::filesystem::path _filler;
};

// The real page and engine over a data folder that a test breaks while they run, with the
// session history bound as the program binds it and every error that escapes a control kept.
class DataFolderTest : public PageFixture {
protected:
    void SetUp() override { startIn(profile.dataDir()); }

    // Loads settings and history from `folder`, the data folder of the profile that
    // USERPROFILE names now.
    void startIn(const std::filesystem::path& folder) {
        PageFixture::SetUp();
        dataDir = folder;
        bindHistory();
    }

    void TearDown() override {
        win32::setUnhandledErrorHandler(nullptr);
        PageFixture::TearDown();
    }

    static AnalyticsService& history() { return sharedHistory(); }

    std::filesystem::path settingsFile() const { return dataDir / "settings.json"; }
    std::filesystem::path historyFile() const { return dataDir / "analytics.json"; }
    AppSettings settingsOnDisk() const {
        return AppSettings::fromJson(nlohmann::ordered_json::parse(readBytes(settingsFile())));
    }
    std::size_t sessionsOnDisk() const {
        return nlohmann::json::parse(readBytes(historyFile())).at("sessions").size();
    }
    std::vector<std::string> filesInDataFolder() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(dataDir)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dataDir;
    int failedHistoryWrites = 0;
    std::vector<std::string> unhandledErrors;

private:
    void bindHistory() {
        history().load();
        history().sessions.clear();  // the one instance keeps earlier tests' records
        // As the program binds it: the engine does not wait for the write, and a failed one
        // goes unreported.
        _countFailedWrites = sessions->historyWriteFailed.connect(
            [this](const std::string&) { ++failedHistoryWrites; });
        win32::setUnhandledErrorHandler(
            [this](std::exception_ptr error) { unhandledErrors.push_back(whatOf(error)); });
    }

    Connection _countFailedWrites;
};

// The same over a user profile on the tiny file system that scripts/test.sh mounts and names in
// LUMIVO_TEST_TINY_TEMP, so that a test can fill the disk under the data folder.
class FullDiskTest : public DataFolderTest {
protected:
    void SetUp() override {
        const char* tiny = std::getenv("LUMIVO_TEST_TINY_TEMP");
        if (!tiny || !*tiny) {
            GTEST_SKIP() << "LUMIVO_TEST_TINY_TEMP is not set: scripts/test.sh names its tiny "
                            "tmpfs there when it can mount one";
        }
        tinyDisk = tiny;
        {
            const ScopedEnvironment tmp("TMP", tinyDisk);
            const ScopedEnvironment temp("TEMP", tinyDisk);
            _tinyProfile = std::make_unique<TempProfile>();
        }
        startIn(_tinyProfile->dataDir());
    }

    void TearDown() override {
        DataFolderTest::TearDown();
        _tinyProfile.reset();
    }

    std::filesystem::path tinyDisk;

private:
    std::unique_ptr<TempProfile> _tinyProfile;
};

}  // namespace lumivo::testing
