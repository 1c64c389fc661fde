// SoundService: MCI loading and playing, the beep, stop and unload.
#include <gtest/gtest.h>

#include "support/sound_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

Strings concat(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SoundServiceTest : public SoundFixture {};

TEST_F(SoundServiceTest, PlayingNoFileStopsWhatPlaysAndBeeps) {
    const std::string loaded = soundFile("alarm.wav");
    // Four ways to have no file: an empty path, only white space, a missing file and a folder.
    // None of them may reach a PowerShell player.
    const std::string cases[] = {"", "  \t ", pathText(folder.path() / "missing.mp3"),
                                 pathText(folder.path())};
    for (const std::string& path : cases) {
        SCOPED_TRACE("path: '" + path + "'");
        // Each pass needs a sound that is really playing, or the stop and close checked below
        // would prove nothing.
        sound.playTaskDone(loaded);
        ASSERT_TRUE(sound.isPlaying());
        mci.commands.clear();
        beeper.sounds.clear();

        int done = 0;
        sound.playTaskDone(path, counting(done));
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(sound.isPlaying());
        EXPECT_EQ(beeper.sounds, FakeBeeper::theBeep());
        // Only the first two commands are compared; what may follow the stop and the close is left
        // open here.
        ASSERT_GE(mci.commands.size(), 2u);
        EXPECT_EQ(Strings(mci.commands.begin(), mci.commands.begin() + 2),
                  (Strings{"stop lumivo_timer wait", "close lumivo_timer"}));
    }
    EXPECT_TRUE(processes.processes.empty());
}

TEST_F(SoundServiceTest, BeepsThatAreRefusedAreEachStillTried) {
    // A refused beep must neither cut the sequence short nor keep the callback from running.
    beeper.refuse = true;
    int done = 0;
    sound.playTaskDone("", counting(done));
    EXPECT_EQ(beeper.sounds, FakeBeeper::theBeep());
    EXPECT_EQ(done, 1);
}

TEST_F(SoundServiceTest, OpenAttemptsRunInAFixedOrderUntilOneSucceeds) {
    // The attempts before the winner fail. With winner 3, attempts 1 and 2 are refused, so the
    // list is the unload and close, then opens 1, 2 and 3, with no fourth.
    for (int winner = 1; winner <= 4; ++winner) {
        SCOPED_TRACE(winner);
        // A new name for each pass: a file that is already loaded is not opened again, and no
        // attempts would be seen.
        const std::string file = soundFile("song" + std::to_string(winner) + ".ogg");
        mci.failing.clear();
        for (int attempt = 1; attempt < winner; ++attempt)
            mci.failing.push_back({open(file, attempt), 263});
        mci.commands.clear();

        int done = 0;
        sound.preload(file, counting(done));
        EXPECT_EQ(done, 1);
        Strings expected = unloadAndClose();
        for (int attempt = 1; attempt <= winner; ++attempt) expected.push_back(open(file, attempt));
        EXPECT_EQ(mci.commands, expected);
    }
    EXPECT_TRUE(processes.processes.empty()) << "no PowerShell while MCI opens the file";
}

TEST_F(SoundServiceTest, AFileThatMciOpensPlaysThroughMciFromTheStart) {
    const std::string file = soundFile("alarm.mp3");
    int done = 0;
    sound.playTaskDone(file, counting(done));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_EQ(mci.commands, concat(unloadAndClose(), {open(file, 1), "seek lumivo_timer to start",
                                                      "play lumivo_timer from 0"}));

    mci.commands.clear();
    // Fails only the form with "from 0", so the plain play that follows it succeeds and no reload
    // is needed.
    mci.failing = {{"play lumivo_timer from 0", 263}};
    sound.playTaskDone(file);
    EXPECT_EQ(mci.commands, (Strings{"seek lumivo_timer to start", "play lumivo_timer from 0",
                                     "play lumivo_timer"}))
        << "loaded already: only rewound and played, the plain play after a failed one";
    EXPECT_TRUE(processes.processes.empty());
}

TEST_F(SoundServiceTest, AFailedMciPlayReloadsAndHandsAReopenedFileToTheOneShotPlayer) {
    const std::string file = soundFile("alarm.mp3");
    sound.preload(file);
    mci.commands.clear();
    // Covers both forms of play, so the service runs out of plays and has to reload.
    mci.failing = {{"play ", 263}};

    int done = 0;
    sound.playTaskDone(file, counting(done));
    EXPECT_EQ(done, 1);
    // The list ends with the open. MCI has reopened the file but failed to play it, so play is not
    // tried there again, which would risk going round in circles; the one-shot player takes over.
    EXPECT_EQ(mci.commands, concat({"seek lumivo_timer to start", "play lumivo_timer from 0",
                                    "play lumivo_timer"},
                                   concat(unloadAndClose(), {open(file, 1)})));
    ASSERT_EQ(players().size(), 1u);
    EXPECT_TRUE(isOneShot(*lastPlayer()));
    EXPECT_TRUE(sound.isPlaying());
}

TEST_F(SoundServiceTest, AFailedMciPlayWhoseReloadMciRefusesGoesToTheMediaHost) {
    const std::string file = soundFile("alarm.mp3");
    sound.preload(file);
    mci.failing = {{"play ", 263}};
    // Set after the preload, so the first open succeeds and only the reload is refused. The sound
    // then goes to a media host, and play is written once that host is READY.
    mci.refuseOpens();

    int done = 0;
    sound.playTaskDone(file, counting(done));
    ASSERT_EQ(players().size(), 1u);
    EXPECT_TRUE(isHost(*lastPlayer()));
    EXPECT_EQ(done, 0) << "waits for the host";
    lastPlayer()->say("READY");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(lastPlayer()->input, Strings{"play"});
    EXPECT_TRUE(sound.isPlaying());
}

TEST_F(SoundServiceTest, ALoadedFileIsNotLoadedAgain) {
    const std::string file = soundFile("alarm.mp3");
    sound.preload(file);
    mci.commands.clear();
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    // From inside the folder the bare name means the same file. The path is trimmed and made
    // absolute before it is compared with the loaded one, so all three spellings match.
    std::filesystem::current_path(folder.path());
    for (const std::string& same : {file, "  " + file + "\n", std::string("alarm.mp3")}) {
        int done = 0;
        sound.preload(same, counting(done));
        EXPECT_EQ(done, 1);
    }
    // The working folder belongs to the whole process, so it has to be put back. The loop uses
    // EXPECT rather than ASSERT, so a failed check still gets here.
    std::filesystem::current_path(workingFolder);
    EXPECT_TRUE(mci.commands.empty());
}

TEST_F(SoundServiceTest, AnMciSoundThatEndedByItselfPlaysOnUntilStopClosesAndReloadsIt) {
    const std::string file = soundFile("alarm.wav");
    sound.playTaskDone(file);
    timers.advance(10min);
    EXPECT_TRUE(sound.isPlaying()) << "nothing tells the service that the sound has ended";

    mci.commands.clear();
    int done = 0;
    sound.stop(counting(done));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(sound.isPlaying());
    // The stop and close end the sound; the rest is a complete load, which starts with its own
    // unload and close although the device has just been closed.
    EXPECT_EQ(mci.commands, concat({"stop lumivo_timer wait", "close lumivo_timer"},
                                   concat(unloadAndClose(), {open(file, 1)})));

    mci.commands.clear();
    sound.playTaskDone(file);
    EXPECT_EQ(mci.commands, (Strings{"seek lumivo_timer to start", "play lumivo_timer from 0"}))
        << "reloaded by stop(): ready to play at once";
}

TEST_F(SoundServiceTest, StopDoesNotReloadAFileThatHasGone) {
    const std::string file = soundFile("alarm.wav");
    sound.playTaskDone(file);
    // The file goes while it is the loaded sound, so stop() has to look at the disk before
    // reloading. The commands end with the close and hold no open.
    std::filesystem::remove(std::filesystem::path(file));
    mci.commands.clear();
    sound.stop();
    EXPECT_EQ(mci.commands, (Strings{"stop lumivo_timer wait", "close lumivo_timer"}));
}

TEST_F(SoundServiceTest, PreloadOfNothingAndUnloadReleaseTheDeviceAndTheHost) {
    mci.refuseOpens();
    const std::string file = soundFile("alarm.flac");
    for (const bool byUnload : {false, true}) {
        SCOPED_TRACE(byUnload ? "unload()" : "preload(\"\")");
        sound.playTaskDone(file);
        lastPlayer()->say("READY");
        ASSERT_TRUE(sound.isPlaying());
        const auto host = lastPlayer();
        mci.commands.clear();

        int done = 0;
        byUnload ? sound.unload(counting(done)) : sound.preload("", counting(done));
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(sound.isPlaying());
        // This path sends stop without wait, unlike stop(), and sends it although the host and not
        // MCI is playing.
        EXPECT_EQ(mci.commands, (Strings{"stop lumivo_timer", "close lumivo_timer"}));
        EXPECT_EQ(host->input, (Strings{"play", "quit"}));
        EXPECT_TRUE(host->killed) << "directly, not its children";
        EXPECT_FALSE(host->reading);
        // Delivers the old host's exit before the same file is played again.
        timers.runPosted();

        sound.playTaskDone(file);
        EXPECT_NE(lastPlayer(), host) << "unloaded: a new host loads the file";
        lastPlayer()->say("READY");
        // Leaves nothing loaded for the second pass; otherwise its play would reuse this host
        // instead of starting one that still has to say READY.
        sound.unload();
        timers.runPosted();
    }
}

TEST_F(SoundServiceTest, WithoutWinmmEveryFileGoesToTheMediaHost) {
    // There is no MCI at all here, as opposed to refused opens, so even a plain wav file goes to
    // the host.
    mci.unavailable = true;
    const std::string file = soundFile("alarm.wav");
    sound.playTaskDone(file);
    ASSERT_EQ(players().size(), 1u);
    EXPECT_TRUE(isHost(*lastPlayer()));
    lastPlayer()->say("READY");
    EXPECT_EQ(lastPlayer()->input, Strings{"play"});
    EXPECT_TRUE(sound.isPlaying());
}

}  // namespace
}  // namespace lumivo::testing
