#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lumivo_command.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"

namespace lumivo::testing {

constexpr wchar_t kMainWindowClass[] = L"LumivoMainWindow";

// A profile of its own for each test, and the running copy it started quit at the end.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(windowsOfClass(kMainWindowClass).empty())
            << "another Lumivo runs on this desktop; the tests would talk to it";
        std::filesystem::create_directories(dataFolder());
        // The first-run dialog has been seen: nothing waits for a click.
        std::ofstream(dataFolder() / "settings.json") << R"({"onboarding_seen": true})";
    }

    void TearDown() override {
        if (!running) return;
        const CommandResult quit = run({"--quit"});
        EXPECT_EQ(quit.exitCode, 0u) << quit.err;
        EXPECT_EQ(running->waitForExit(kCommandLimit), 0u) << "the running copy did not quit";
    }

    std::filesystem::path dataFolder() const {
        return profile.path() / "AppData" / "Roaming" / "Lumivo";
    }
    std::string settingsBytes() const { return readBytes(dataFolder() / "settings.json"); }
    std::string historyBytes() const { return readBytes(dataFolder() / "analytics.json"); }

    // Starts the copy that stays running and returns what it printed once it had started.
    CommandResult startRunningCopy(const std::vector<std::string>& arguments = {"--tray"}) {
        running = std::make_unique<LumivoCommand>(profile.path(), arguments);
        CommandResult started = running->readOutput();
        started.exitCode = running->waitForExit(std::chrono::milliseconds(0));
        return started;
    }

    CommandResult run(const std::vector<std::string>& arguments) {
        return runLumivo(profile.path(), arguments);
    }

    TempFolder profile;
    std::unique_ptr<LumivoCommand> running;
};

}  // namespace lumivo::testing
