#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/path_text.h"
#include "core/services/mci_commands.h"
#include "core/services/media_player_scripts.h"
#include "core/services/sound_service.h"
#include "support/fake_beeper.h"
#include "support/fake_child_processes.h"
#include "support/fake_mci.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"
#include "support/temp_profile.h"

namespace lumivo::testing {

// A SoundService over fake MCI, beeps and child processes, with time under the test's control.
class SoundFixture : public ::testing::Test {
protected:
    using Process = FakeChildProcesses::Process;

    // A file that exists, in the test's own folder; its path as the settings would hold it.
    std::string soundFile(const std::string& name = "alarm.mp3") {
        const auto file =
            folder.path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
        std::ofstream(file, std::ios::binary) << "not really audio";
        return pathText(file);
    }

    static std::string mediaPath(const std::string& file) {
        return mci_commands::mediaPath(
            std::filesystem::path(std::u8string(file.begin(), file.end())));
    }
    static std::string open(const std::string& file, int attempt) {
        return mci_commands::openCommand(mediaPath(file),
                                         mci_commands::kOpenDeviceClauses[attempt - 1]);
    }
    // What a preload sends before its open attempts: the unload, then the close before opening.
    static std::vector<std::string> unloadAndClose() {
        return {"stop lumivo_timer", "close lumivo_timer", "close lumivo_timer"};
    }

    std::vector<std::shared_ptr<Process>> players() const { return processes.of("powershell.exe"); }
    std::shared_ptr<Process> lastPlayer() const {
        const auto all = players();
        return all.empty() ? nullptr : all.back();
    }
    static bool isHost(const Process& p) {
        return p.arguments.size() == 8 && p.arguments[7].rfind("$ErrorActionPreference", 0) == 0;
    }
    static bool isOneShot(const Process& p) {
        return p.arguments.size() == 8 && p.arguments[7].rfind("Add-Type", 0) == 0;
    }

    // A completion callback that counts its calls.
    SoundService::Done counting(int& calls) {
        return [&calls] { ++calls; };
    }

    TempFolder folder;
    ManualClock clock;
    ManualScheduler timers{clock};
    FakeMci mci;
    FakeBeeper beeper;
    FakeChildProcesses processes{timers};
    std::unique_ptr<SoundService> service = std::make_unique<SoundService>(
        SoundService::Ports{mci, beeper, processes, timers},
        SoundService::Programs{"powershell.exe", processes.taskkillProgram});
    SoundService& sound = *service;
};

}  // namespace lumivo::testing
