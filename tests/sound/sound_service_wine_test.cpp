// The whole sound service over the real adapters: winmm's MCI, the system beeps, child processes
// with pipes, taskkill, and the media host stand-in in the place of powershell.exe.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "core/path_text.h"
#include "core/services/media_player_scripts.h"
#include "core/services/sound_service.h"
#include "core/utf8_path.h"
#include "sound/sound_test_support.h"
#include "sound/standin.h"
#include "sound/wav_file.h"
#include "support/temp_profile.h"
#include "win32/beeper.h"
#include "win32/child_process.h"
#include "win32/dispatcher.h"
#include "win32/mci.h"
#include "win32/message_pump.h"
#include "win32/sound_programs.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpFor;
using win32::testing::pumpUntil;
using Clock = std::chrono::steady_clock;
namespace players = media_players;

class SoundOnWindowsTest : public ::testing::Test {
protected:
    void TearDown() override {
        bool done = false;
        sound.unload([&] { done = true; });
        // Let the players that were told to quit go before their folder is removed.
        for (const auto& start : launcher.starts) {
            const std::uint32_t id = start.process->id();
            pumpUntil([&] { return !processRuns(id); });
        }
    }

    // A media file that MCI cannot open, telling the stand-in how to behave.
    std::filesystem::path standInMedia(const std::string& name, const std::string& behaviour) {
        const std::filesystem::path file = (folder.path() / utf8Path(name)).native();
        writeStandInMedia(file, behaviour);
        return file;
    }

    // Runs an operation and the UI loop until it has completed; false after `limit`.
    template <class Operation>
    bool completes(Operation operation, std::chrono::milliseconds limit = 60s) {
        bool done = false;
        operation([&] { done = true; });
        return pumpUntil([&] { return done; }, limit);
    }

    std::size_t startsOf(const std::string& program) const {
        return std::count_if(launcher.starts.begin(), launcher.starts.end(),
                             [&](const auto& start) { return start.program == program; });
    }
    // Needs at least one start: back() on an empty vector is undefined.
    std::shared_ptr<ChildProcess> lastStart() const { return launcher.starts.back().process; }

    static std::string contentOf(const std::filesystem::path& file) {
        // Binary mode keeps line ends as they are, so scripts and WAV bytes compare exactly.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempFolder folder;
    win32::Dispatcher dispatcher;
    win32::WinmmMci mci;
    win32::Win32Beeper beeper;
    win32::ChildProcesses processes{dispatcher};
    RecordingChildLauncher launcher{processes};
    const std::string standIn = pathText(standInProgram());
    const std::string taskkill = win32::soundPrograms().taskkill;
    // Declared last because its initializer uses the members above; it is therefore also destroyed
    // first, while the adapters still exist.
    SoundService sound{{mci, beeper, launcher, dispatcher}, {standIn, taskkill}};
};

TEST_F(SoundOnWindowsTest, AWavFilePlaysThroughMciWithoutAnyProcess) {
    const auto wav = folder.path() / "bell \xC3\xA9t\xC3\xA9 'x'.wav";
    // Three seconds of sound outlast the 200 ms of pumping below, so stop meets a file that is
    // still playing.
    writeWav(wav, 3);
    bool done = false;
    sound.playTaskDone(pathText(wav), [&] { done = true; });
    // Checked without pumping, so it holds only if the callback ran inside playTaskDone.
    EXPECT_TRUE(done) << "MCI answers at once";
    EXPECT_TRUE(sound.isPlaying());
    pumpFor(200ms);
    EXPECT_TRUE(launcher.starts.empty());
    ASSERT_TRUE(completes([&](auto done) { sound.stop(done); }));
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_TRUE(launcher.starts.empty()) << "reloaded through MCI again";
}

TEST_F(SoundOnWindowsTest, TheBeepSoundsWhenThereIsNoFile) {
    ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone("", done); }));
    EXPECT_TRUE(launcher.starts.empty()) << "nothing to wait for";
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(SoundOnWindowsTest, TheHostIsReadyAfterItsOtherLinesAndObeysPlayStopAndQuit) {
    const auto media = standInMedia("Don't stop.standin", "host=ready");
    ASSERT_TRUE(completes([&](auto done) { sound.preload(pathText(media), done); }));
    ASSERT_EQ(startsOf(standIn), 1u);
    EXPECT_EQ(contentOf(std::filesystem::path(media.native() + L".host-script")),
              players::hostScript(players::psMediaUri(std::filesystem::absolute(media))));

    ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone(pathText(media), done); }));
    EXPECT_TRUE(sound.isPlaying());
    ASSERT_TRUE(completes([&](auto done) { sound.stop(done); }));
    ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone(pathText(media), done); }));
    EXPECT_EQ(startsOf(standIn), 1u) << "the host stayed loaded";
    EXPECT_TRUE(pumpUntil([&] {
        return standInLog(media) == "host\nstdin play\nstdin stop\nstdin play\n";
    })) << standInLog(media);
    const std::uint32_t host = lastStart()->id();
    sound.unload();
    EXPECT_TRUE(pumpUntil([&] { return !processRuns(host); }));
}

TEST_F(SoundOnWindowsTest, AHostThatDiesBeforeReadyFailsAtOnceAndTheOneShotPlayerPlays) {
    const auto media = standInMedia("gone early.standin", "host=die oneshot=short");
    const auto start = Clock::now();
    ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone(pathText(media), done); }));
    EXPECT_LT(Clock::now() - start, SoundService::kHostReadyLimit) << "not after the limit";
    ASSERT_EQ(startsOf(standIn), 2u);
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_TRUE(pumpUntil([&] { return !sound.isPlaying(); }))
        << "the one-shot player's end clears isPlaying";
    EXPECT_EQ(contentOf(std::filesystem::path(media.native() + L".oneshot-script")),
              players::oneShotScript(players::psMediaUri(std::filesystem::absolute(media))));
}

TEST_F(SoundOnWindowsTest, AHostStillLoadingAtEightSecondsIsEndedThereAndLetsGoOfTheFile) {
    // host=late sleeps 20 seconds before its first line, past the service's limit, and
    // oneshot=short ends the replacement player after 100 ms.
    const auto media = standInMedia("late.standin", "host=late oneshot=short");
    ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone(pathText(media), done); }));
    ASSERT_EQ(startsOf(standIn), 2u) << "the host, then the one-shot player";
    const std::uint32_t host = launcher.starts.front().process->id();
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_TRUE(pumpUntil([&] { return !processRuns(host); })) << "the late host runs on";
    ASSERT_TRUE(pumpUntil([&] { return !sound.isPlaying(); })) << "the one-shot player's end";
    // The stand-ins hold the media file open as PowerShell does, barring its removal.
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(media, error)) << error.message();
    // There is no `stdin` or `eof` line because the host was ended while asleep, before it read
    // any input. The log is a file of its own, so it outlives the removed media file.
    EXPECT_EQ(standInLog(media), "host\none-shot\n");
}

TEST_F(SoundOnWindowsTest, StoppingAOneShotPlayerRunsTaskkillAndEndsThePlayer) {
    const auto media = standInMedia("tree.standin", "host=die oneshot=tree");
    ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone(pathText(media), done); }));
    // The player logs its child's id only after CreateProcessW has succeeded, so this also waits
    // for the child to exist.
    ASSERT_TRUE(pumpUntil([&] { return standInLog(media).find("child ") != std::string::npos; }));
    const std::uint32_t player = lastStart()->id();
    // Skips the six characters of "child " and lets stoul stop at the line end: a log line "child
    // 4812" gives 4812.
    const DWORD child = std::stoul(standInLog(media).substr(standInLog(media).find("child ") + 6));
    ASSERT_TRUE(processRuns(child));

    ASSERT_TRUE(completes([&](auto done) { sound.stop(done); }));
    EXPECT_FALSE(sound.isPlaying());
    // Index 0 is the host and 1 the one-shot player. Use this reference before pumping again: a
    // further start could reallocate the vector and leave it dangling.
    const auto& taskkillStart = launcher.starts.at(2);
    EXPECT_EQ(taskkillStart.program, taskkill);
    EXPECT_EQ(taskkillStart.arguments,
              (std::vector<std::string>{"/F", "/T", "/PID", std::to_string(player)}));
    EXPECT_TRUE(pumpUntil([&] { return !processRuns(player); }));
    if (runningUnderWine()) {
        // Wine's taskkill knows no /T: it fails, and the player alone is killed directly.
        EXPECT_TRUE(processRuns(child));
    } else {
        EXPECT_TRUE(pumpUntil([&] { return !processRuns(child); })) << "taskkill /T ends the tree";
    }
    // The child is not in launcher.starts, so TearDown does not wait for it; left alone it would
    // sleep for up to 60 seconds.
    endProcess(child);
}

TEST_F(SoundOnWindowsTest, PathsReachTheHostWhateverTheyHold) {
    const char* names[] = {
        "two words.standin",
        "Don't 'quote'.standin",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC.standin",
        "100% #1 [a] {b} ^c.standin",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto media = standInMedia(name, "host=ready");
        ASSERT_TRUE(completes([&](auto done) { sound.playTaskDone(pathText(media), done); }));
        EXPECT_TRUE(sound.isPlaying());
        EXPECT_TRUE(pumpUntil([&] { return standInLog(media) == "host\nstdin play\n"; }))
            << standInLog(media);
        const std::uint32_t host = lastStart()->id();
        sound.unload();
        EXPECT_TRUE(pumpUntil([&] { return !processRuns(host); }));
    }
}

TEST_F(SoundOnWindowsTest, ImportReplacesTheCopyThatIsLoaded) {
    TempProfile profile;
    const auto first = folder.path() / "first.wav";
    const auto second = folder.path() / "second.WAV";
    writeWav(first, 1);
    writeWav(second, 2);
    std::optional<Path> copy;
    sound.importCustomSound(first, [&](auto result) { copy = result; });
    ASSERT_TRUE(copy);
    sound.playTaskDone(pathText(*copy));
    ASSERT_TRUE(sound.isPlaying());

    copy.reset();
    sound.importCustomSound(second, [&](auto result) { copy = result; });
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->filename(), "timer_sound.wav");
    EXPECT_EQ(contentOf(copy->native()), contentOf(second));
    EXPECT_TRUE(launcher.starts.empty()) << "the new copy is loaded through MCI";
}

}  // namespace
}  // namespace lumivo::testing
