// Programs planted beside the executable, where the normal search for a bare program name looks
// first, are never started by the sound service: its taskkill and PowerShell come from the
// system folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "core/path_text.h"
#include "core/services/sound_service.h"
#include "core/utf8_path.h"
#include "sound/sound_test_support.h"
#include "sound/standin.h"
#include "support/temp_profile.h"
#include "win32/beeper.h"
#include "win32/child_process.h"
#include "win32/dispatcher.h"
#include "win32/executable_path.h"
#include "win32/mci.h"
#include "win32/message_pump.h"
#include "win32/sound_programs.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpUntil;

const std::array<const wchar_t*, 2> kPlantedNames = {L"taskkill.exe", L"powershell.exe"};

class PlantedProgramsTest : public ::testing::Test {
protected:
    // Puts the same small program beside the test executable under both names. Overwriting lets a
    // copy left by an interrupted run be replaced instead of making the copy throw.
    void SetUp() override {
        const auto planted = standInProgram().parent_path() / "planted_program.exe";
        for (const wchar_t* name : kPlantedNames) {
            std::filesystem::copy_file(planted, besideTests(name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // Windows does not delete the file of a running program, so this first waits for every
    // launched process to end. Removing the notes matters too: the first test leaves one for
    // taskkill.exe, which would make the second test fail. The error codes keep a note that was
    // never written from throwing.
    void TearDown() override {
        for (const auto& start : launcher.starts) {
            const std::uint32_t id = start.process->id();
            pumpUntil([&] { return !processRuns(id); });
        }
        for (const wchar_t* name : kPlantedNames) {
            std::error_code error;
            std::filesystem::remove(besideTests(name), error);
            std::filesystem::remove(ranNote(name), error);
        }
    }

    static std::filesystem::path besideTests(const wchar_t* name) {
        return (win32::executablePath().parent_path() / name).native();
    }
    // Has to match the name the planted program builds from its own path, for example
    // taskkill.exe.ran beside taskkill.exe.
    static std::filesystem::path ranNote(const wchar_t* name) {
        return besideTests(name).native() + L".ran";
    }
    static bool ran(const wchar_t* name) { return std::filesystem::exists(ranNote(name)); }

    // Starts an operation that reports through a callback and pumps messages until the callback
    // has run. The result is that of pumpUntil, so callers can assert on it.
    template <class Operation>
    bool completes(Operation operation) {
        bool done = false;
        operation([&] { done = true; });
        return pumpUntil([&] { return done; });
    }

    TempFolder folder;
    // The order of declaration matters: processes refers to dispatcher and launcher to processes,
    // so each is built after what it uses and destroyed before it.
    win32::Dispatcher dispatcher;
    win32::WinmmMci mci;
    win32::Win32Beeper beeper;
    win32::ChildProcesses processes{dispatcher};
    RecordingChildLauncher launcher{processes};
    const SoundPrograms system = win32::soundPrograms();
};

// Without this proof, finding no note in the next test could just mean that the planted copies
// cannot run.
TEST_F(PlantedProgramsTest, ABareNameWouldStartThePlantedProgram) {
    // What the test guards against: the normal search finds the program beside the executable.
    bool ended = false;
    ChildProcessEvents events;
    events.onExit = [&](std::uint32_t) { ended = true; };
    launcher.start("taskkill.exe", {"/?"}, std::move(events));
    // The planted program writes its note before it returns, so once its exit is reported the note
    // can be checked.
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_TRUE(ran(L"taskkill.exe"));
}

TEST_F(PlantedProgramsTest, TheSoundServiceStartsNeitherTaskkillNorPowerShellFromBesideIt) {
    EXPECT_TRUE(utf8Path(system.taskkill).is_absolute()) << system.taskkill;
    EXPECT_TRUE(utf8Path(system.powershell).is_absolute()) << system.powershell;
    {
        // taskkill ends a one-shot player (the media host stand-in's) when it is stopped.
        SoundService sound{{mci, beeper, launcher, dispatcher},
                           {pathText(standInProgram()), system.taskkill}};
        const auto media = folder.path() / "player.standin";
        writeStandInMedia(media, "host=die oneshot=long");
        ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone(pathText(media), done); }));
        ASSERT_TRUE(completes([&](auto done) { sound.stop(done); }));
        // Starts are recorded in order: index 0 is the host, 1 the player and 2 taskkill. The
        // assertion also guards the index below.
        ASSERT_GE(launcher.starts.size(), 3u) << "the host, the one-shot player and taskkill";
        EXPECT_EQ(launcher.starts[2].program, system.taskkill);
        sound.unload();
    }
    {
        // The media host for a file that MCI refuses.
        SoundService sound{{mci, beeper, launcher, dispatcher}, system};
        const auto media = folder.path() / "not audio.standin";
        writeStandInMedia(media, "host=ready");
        ASSERT_TRUE(completes([&](auto done) { sound.preload(pathText(media), done); }));
        // The launcher still holds the starts of the first block, so the newest entry is the one
        // to check. Only the program asked for counts here, not whether the preload succeeded.
        EXPECT_EQ(launcher.starts.back().program, system.powershell);
        sound.unload();
    }
    for (const wchar_t* name : kPlantedNames) {
        EXPECT_FALSE(ran(name)) << pathText(name);
    }
}

}  // namespace
}  // namespace lumivo::testing
