// SoundService's PowerShell players: the media host's READY handshake and line protocol, the
// one-shot player, and how both are ended.
#include <gtest/gtest.h>

#include "support/sound_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
namespace players = media_players;

class SoundPlayersTest : public SoundFixture {
protected:
    // With opens refused, a load falls past MCI to PowerShell, which is what puts a process into
    // players(). A test that wants MCI has to call mci.acceptOpens() afterwards.
    void SetUp() override { mci.refuseOpens(); }

    // A host loaded with `file` and answered READY.
    std::shared_ptr<Process> loadHost(const std::string& file) {
        // The file must not be loaded yet: a loaded file starts no process, and lastPlayer() would
        // then return an older one.
        sound.preload(file);
        const auto host = lastPlayer();
        host->say("READY");
        return host;
    }
    // A one-shot player playing `file`, after a host that died before READY.
    std::shared_ptr<Process> playOneShot(const std::string& file) {
        // The play starts a media host first. Ending it before READY makes the service start the
        // one-shot player within end(), so the two lastPlayer() calls return different processes.
        sound.playTaskDone(file);
        lastPlayer()->end(2);
        return lastPlayer();
    }
    std::filesystem::path absolute(const std::string& file) const {
        // The name is UTF-8. Going through u8string tells the path so; a plain char string would
        // be read in the system's narrow encoding on Windows.
        return std::filesystem::absolute(
            std::filesystem::path(std::u8string(file.begin(), file.end())));
    }
};

TEST_F(SoundPlayersTest, TheHostIsStartedWithItsScriptAndIsReadyAtTheFirstReadyLine) {
    // White space around the line is dropped, then the whole line must equal READY, case included.
    // So "  READY \t" counts, while "ready" and "READY!" are passed over like other output.
    const struct {
        const char* line;
        bool ready;
    } lines[] = {
        {"Loading PresentationCore", false},
        {"", false},
        {"ready", false},
        {"READY!", false},
        {"NOT READY", false},
        {"  READY \t", true},
    };
    const std::string file = soundFile("alarm.m4a");
    int done = 0;
    sound.preload(file, counting(done));
    ASSERT_EQ(players().size(), 1u);
    const auto host = lastPlayer();
    EXPECT_EQ(host->arguments, players::powershellArguments(
                                   players::hostScript(players::psMediaUri(absolute(file)))));
    // The rows share one host, so the ready row has to stay last: done keeps the value 1 after it,
    // and a false row below it would fail.
    for (const auto& line : lines) {
        SCOPED_TRACE(line.line);
        host->say(line.line);
        EXPECT_EQ(done, line.ready ? 1 : 0);
    }
    host->say("READY");
    EXPECT_EQ(done, 1) << "completed once";

    sound.playTaskDone(file);
    sound.playTaskDone(file);
    EXPECT_EQ(host->input, (Strings{"play", "play"})) << "a second play only says play again";
    EXPECT_EQ(players().size(), 1u);
    EXPECT_TRUE(sound.isPlaying());
}

TEST_F(SoundPlayersTest, AHostThatDiesBeforeReadyFailsAtOnceAndTheOneShotPlayerPlays) {
    const std::string file = soundFile("alarm.wma");
    int done = 0;
    sound.playTaskDone(file, counting(done));
    lastPlayer()->say("Loading");
    // No timer is advanced before the checks, so the exit itself, not the eight-second limit, must
    // move the play on to the next player.
    lastPlayer()->end(2);
    EXPECT_EQ(done, 1) << "no wait for the time limit";
    ASSERT_EQ(players().size(), 2u);
    const auto oneShot = lastPlayer();
    EXPECT_TRUE(isOneShot(*oneShot));
    EXPECT_EQ(oneShot->arguments, players::powershellArguments(
                                      players::oneShotScript(players::psMediaUri(absolute(file)))));
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_TRUE(beeper.sounds.empty());

    // A one-shot player has no time limit once it runs; isPlaying() follows its process and turns
    // false when that ends.
    timers.advance(1h);
    EXPECT_TRUE(sound.isPlaying()) << "until the player ends";
    oneShot->end(0);
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(SoundPlayersTest, AHostThatMissesTheLimitIsEndedThereAndItsLateReadyLoadsNothing) {
    const std::string file = soundFile("alarm.aac");
    int done = 0;
    sound.preload(file, counting(done));
    const auto host = lastPlayer();
    // 7999 ms and then 1 ms pin the limit at exactly 8000 ms, the same eight seconds the host
    // script allows itself for loading.
    timers.advance(7999ms);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(host->killed);
    timers.advance(1ms);
    EXPECT_EQ(done, 1);
    // The script reads its input only after it has printed READY, so a host that is still loading
    // would not act on quit. That is why the kill has to follow.
    EXPECT_EQ(host->input, Strings{"quit"});
    EXPECT_TRUE(host->killed) << "not left to hold the file";

    host->say("READY");  // PowerShell was slow to start, not unable to load
    // Delivers the killed host's exit as well, so neither the late line nor the late end may mark
    // the file as loaded. If one did, the next preload would start no second player.
    timers.runPosted();
    sound.preload(file);
    EXPECT_EQ(players().size(), 2u) << "a late READY loads nothing";
    EXPECT_EQ(host->input, Strings{"quit"});
}

TEST_F(SoundPlayersTest, AHostSilentForEightSecondsDuringAPlayHandsTheFileToOneOneShotPlayer) {
    const std::string file = soundFile("alarm.aac");
    int done = 0;
    sound.playTaskDone(file, counting(done));
    const auto host = lastPlayer();
    ASSERT_TRUE(isHost(*host));
    timers.advance(8s);
    // The callback comes once the sound has been handed to a player, not when it has finished:
    // done is 1 here while isPlaying() stays true.
    EXPECT_EQ(done, 1);
    ASSERT_EQ(players().size(), 2u);
    const auto oneShot = lastPlayer();
    EXPECT_TRUE(isOneShot(*oneShot));
    EXPECT_TRUE(host->killed) << "the host that missed the limit does not play on beside it";
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_TRUE(beeper.sounds.empty());

    timers.advance(1h);  // the killed host's end arrives meanwhile
    EXPECT_TRUE(host->ended());
    EXPECT_TRUE(sound.isPlaying()) << "until the player ends";
    // The late end of the killed host must not be taken for another failed load, which would start
    // a third player.
    EXPECT_EQ(players().size(), 2u);
    oneShot->end(0);
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(SoundPlayersTest, WithoutPowerShellEveryFileThatMciRefusesGetsTheBeep) {
    // Neither the host nor the one-shot player can start, so the chain runs through to the beep
    // inside the call, and done is 1 without any timer being advanced.
    processes.unstartable.insert("powershell.exe");
    const std::string file = soundFile("alarm.ogg");
    int done = 0;
    sound.playTaskDone(file, counting(done));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(beeper.sounds, FakeBeeper::theBeep());
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(SoundPlayersTest, APreloadWhileAnotherLoadsJoinsItAndLeavesItsOwnFileUnloaded) {
    const std::string first = soundFile("first.mp3");
    const std::string second = soundFile("second.mp3");
    int firstDone = 0;
    int secondDone = 0;
    sound.preload(first, counting(firstDone));
    // One load runs at a time. This callback is only attached to the load of the first file, so
    // its completion says nothing about the second one.
    sound.preload(second, counting(secondDone));
    EXPECT_EQ(players().size(), 1u);
    EXPECT_EQ(firstDone + secondDone, 0);

    const auto firstHost = lastPlayer();
    firstHost->say("READY");
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);

    // Nothing is loading any more, so the second file now gets a host of its own, and the first
    // host is told to quit because one sound is loaded at a time.
    sound.preload(second);
    EXPECT_EQ(players().size(), 2u) << "the second file was not loaded";
    EXPECT_EQ(firstHost->input, Strings{"quit"});
}

TEST_F(SoundPlayersTest, AHostThatEndsUnloadsTheSound) {
    const std::string file = soundFile("alarm.mp3");
    const auto host = loadHost(file);
    sound.playTaskDone(file);
    // Even exit code 0 unloads the sound: an ended process cannot take another play, so the next
    // one needs a new host.
    host->end(0);
    EXPECT_FALSE(sound.isPlaying());

    sound.playTaskDone(file);
    EXPECT_EQ(players().size(), 2u) << "loaded again";
}

TEST_F(SoundPlayersTest, TheEndOfAHostThatWasReplacedChangesNothing) {
    const std::string file = soundFile("alarm.mp3");
    const auto host = loadHost(file);
    // Opens are accepted only from here on: loadHost needs them refused to get a host, while
    // other.wav has to go to MCI.
    mci.acceptOpens();
    sound.playTaskDone(soundFile("other.wav"));  // unloads the host, plays through MCI
    ASSERT_TRUE(host->killed);
    // The exit belongs to a player that is no longer current. If it were applied to the current
    // sound, it would clear isPlaying() and the loaded state, and the next play would begin with
    // an open.
    timers.runPosted();  // the host's exit arrives
    EXPECT_TRUE(sound.isPlaying());
    mci.commands.clear();
    sound.playTaskDone(soundFile("other.wav"));
    EXPECT_EQ(mci.commands, (Strings{"seek lumivo_timer to start", "play lumivo_timer from 0"}))
        << "still loaded";
}

TEST_F(SoundPlayersTest, StopTellsTheHostToStopAndKeepsItLoaded) {
    const std::string file = soundFile("alarm.mp3");
    const auto host = loadHost(file);
    sound.playTaskDone(file);
    int done = 0;
    // A loaded host takes the stop on its input and stays alive, so the callback runs at once,
    // without taskkill and without a reload.
    sound.stop(counting(done));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_EQ(host->input, (Strings{"play", "stop"}));
    sound.playTaskDone(file);
    EXPECT_EQ(host->input, (Strings{"play", "stop", "play"}));
    EXPECT_EQ(players().size(), 1u);
    EXPECT_FALSE(host->killed);
}

TEST_F(SoundPlayersTest, StoppingAOneShotPlayerKillsItsTreeWithTaskkillThenReloads) {
    const std::string file = soundFile("alarm.flac");
    const auto oneShot = playOneShot(file);
    int done = 0;
    sound.stop(counting(done));
    EXPECT_FALSE(sound.isPlaying());
    // The one-shot script does not read its input, so quit alone cannot end it and taskkill has
    // to. /T takes child processes along and /F forces the end.
    EXPECT_EQ(oneShot->input, Strings{"quit"});
    const auto taskkill = processes.of("taskkill.exe");
    ASSERT_EQ(taskkill.size(), 1u);
    EXPECT_EQ(taskkill[0]->arguments, (Strings{"/F", "/T", "/PID", std::to_string(oneShot->id())}));
    EXPECT_EQ(done, 0) << "waits for taskkill";

    // Delivers the exit of taskkill. The callback and the reload wait for it; the three players
    // are the host that died, the one-shot player and the new host.
    timers.runPosted();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(oneShot->killedByTaskkill);
    EXPECT_FALSE(oneShot->killed) << "taskkill did it";
    ASSERT_EQ(players().size(), 3u) << "the file is loaded afresh for the next play";
    EXPECT_TRUE(isHost(*lastPlayer()));
}

TEST_F(SoundPlayersTest, WhenTaskkillCannotEndThePlayerTheServiceKillsItItself) {
    // The missing case must come second, because the unstartable entry stays in place for the rest
    // of the test.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no taskkill" : "taskkill refuses /T, as Wine's does");
        processes.taskkillExitCode = missing ? 0 : 1;
        if (missing) processes.unstartable.insert("taskkill.exe");
        const std::string file = soundFile(missing ? "a.flac" : "b.flac");
        const auto oneShot = playOneShot(file);
        int done = 0;
        sound.stop(counting(done));
        timers.runPosted();
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(oneShot->killed);
        EXPECT_TRUE(oneShot->ended());
        EXPECT_FALSE(sound.isPlaying());
        // Releases whatever stop() loaded again and delivers its exit, so that the next
        // playOneShot starts with a host of its own.
        sound.unload();
        timers.runPosted();
    }
}

TEST_F(SoundPlayersTest, AHostWhoseInputIsClosedIsEndedByTaskkillOnStop) {
    const std::string file = soundFile("alarm.mp3");
    const auto host = loadHost(file);
    // Writes to the host now fail. Even with nothing playing, stop() tries to write, and the
    // failure sends it to taskkill instead of leaving a host it cannot reach.
    host->inputClosed = true;
    int done = 0;
    sound.stop(counting(done));
    ASSERT_EQ(processes.of("taskkill.exe").size(), 1u);
    timers.runPosted();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(host->killedByTaskkill);
}

TEST_F(SoundPlayersTest, AFailedPlayWriteGoesToTheOneShotPlayer) {
    const std::string file = soundFile("alarm.mp3");
    const auto host = loadHost(file);
    // READY was received earlier, so the failure shows only when play is written. The service then
    // gives up the host rather than loading the file into a new one.
    host->inputClosed = true;
    sound.playTaskDone(file);
    ASSERT_EQ(players().size(), 2u);
    EXPECT_TRUE(isOneShot(*lastPlayer()));
    EXPECT_TRUE(host->killed) << "ended before it is replaced";
    EXPECT_TRUE(sound.isPlaying());
    timers.runPosted();
    EXPECT_TRUE(sound.isPlaying()) << "the old host's end leaves the one-shot player alone";
}

TEST_F(SoundPlayersTest, PathsReachMciWithoutDoubleQuotesAndPowerShellAsAQuotedUri) {
    // A single quote is doubled for PowerShell but unchanged for MCI. The literals are split after
    // \x9F because the following e is a hex digit and would become part of the escape.
    const struct {
        const char* name;
        const char* inUri;
        const char* inMci;
    } cases[] = {
        {"Don't stop.mp3", "Don''t%20stop.mp3", "/Don't stop.mp3\""},
        {"Gr\xC3\xBC\xC3\x9F"
         "e 100%.mp3",
         "Gr%C3%BC%C3%9Fe%20100%25.mp3",
         "/Gr\xC3\xBC\xC3\x9F"
         "e 100%.mp3\""},
#ifndef _WIN32  // Windows file names cannot hold a double quotation mark
        {"say \"hi\".mp3", "say%20%22hi%22.mp3", "/say hi.mp3\""},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = soundFile(c.name);
        mci.commands.clear();
        sound.playTaskDone(file);
        // Three commands that unload and close the device come first, so index 3 is the first
        // open. A change to that prefix moves the index.
        const std::string& firstOpen = mci.commands.at(3);
        EXPECT_NE(firstOpen.find(c.inMci), std::string::npos) << firstOpen;
        // "open " takes indexes 0 to 4 and the opening quote is at 5. The next quote from 6 on
        // must also be the last one, which leaves none inside the path.
        EXPECT_EQ(firstOpen.find('"', 6), firstOpen.rfind('"'))
            << "only the quotes around the path";
        const auto host = lastPlayer();
        // Ending the host brings up the one-shot player, so the loop below checks the URI in both
        // scripts.
        host->end(2);
        for (const auto& player : {host, lastPlayer()}) {
            // Argument 7 is the script, after the six switches and values and -Command. The text
            // searched for includes the closing quote and brackets, which shows that the string
            // ends right after the name.
            EXPECT_NE(player->arguments.at(7).find(std::string("/") + c.inUri + "'))\n"),
                      std::string::npos)
                << player->arguments.at(7);
        }
        sound.unload();
    }
}

TEST_F(SoundPlayersTest, EventsAfterTheServiceHasGoneAreDropped) {
    const std::string file = soundFile("alarm.mp3");
    sound.preload(file);
    const auto host = lastPlayer();
    // The service goes while a load is pending, and the test still holds the host. The line, the
    // exit and the eight-second limit then all arrive late; the test passes if none of them
    // reaches the destroyed service.
    service.reset();
    host->say("READY");
    host->end(0);
    timers.advance(10s);
}

}  // namespace
}  // namespace lumivo::testing
