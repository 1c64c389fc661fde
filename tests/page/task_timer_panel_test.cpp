// The task timer panel through its controls, with the engine's task timer under the page timer,
// the sound service over fake MCI, beeps and players, and a file dialog the test answers.
#include <gtest/gtest.h>

#include <fstream>

#include "core/path_text.h"
#include "core/ports/file_dialog.h"
#include "core/services/mci_commands.h"
#include "core/services/sound_service.h"
#include "core/utf8_path.h"
#include "page_fixture.h"
#include "support/fake_beeper.h"
#include "support/fake_child_processes.h"
#include "support/fake_mci.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
namespace ids = page_ids;

// Answers at once with whatever `answer` holds, so a click on the music button runs to its end
// inside the test. With `answer` unset it returns an empty optional, which stands for the user
// cancelling.
class FakeFileDialog final : public FileDialog {
public:
    std::optional<Path> chooseFile(const FileTypeFilter& filter) override {
        shownWith.push_back(filter.extensions);
        return answer;
    }
    std::optional<Path> answer;
    // One entry for each time the dialog was shown, holding the extensions it offered, so the size
    // also counts the showings.
    std::vector<Strings> shownWith;
};

// The sound service works on the fakes declared above it, so it has to stay the last of them:
// members are built in order and destroyed in reverse, and the service then never outlives what it
// calls.
class TaskTimerPanelTest : public PageFixture {
protected:
    // Call this after changing `settings`, since the tests expect the page to come up with the
    // values stored by then. The sound service is set before the page opens, so that the start-up
    // load goes through the fakes; the file dialog can only be handed over once there is a page.
    void openPanel() {
        soundPlayer = &sound;
        openPage();
        page->setFileDialog(fileDialog);
    }

    std::wstring labelOf(int id) const {
        wchar_t label[64] = {};
        GetWindowTextW(control(id), label, 64);
        return label;
    }
    // The top edge in the page's own coordinates, so that positions compare wherever the host
    // window stands. A RECT is passed as its two corner points, hence the count of 2.
    int topOf(int id) const {
        RECT r{};
        GetWindowRect(control(id), &r);
        MapWindowPoints(nullptr, page->window(), reinterpret_cast<POINT*>(&r), 2);
        return r.top;
    }

    // A file the user could pick, outside the data folder.
    std::string musicFile(const std::string& name = "Song.MP3") {
        // The content is no real audio: playback is faked here, so only the name, the extension
        // and the file's existence matter.
        const Path file = music.path() / utf8Path(name);
        std::ofstream(std::filesystem::path(file.native()), std::ios::binary) << "music";
        return pathText(file);
    }
    // Builds the expected command with the same functions as the application, using the first
    // device clause, so it matches only the first way of opening a file.
    std::string mciOpenOf(const std::string& file) const {
        return mci_commands::openCommand(mci_commands::mediaPath(utf8Path(file)),
                                         mci_commands::kOpenDeviceClauses[0]);
    }
    // Looks for the whole command, not a part of it, among those recorded since `mci.commands` was
    // last cleared.
    bool sent(const std::string& command) const {
        return std::find(mci.commands.begin(), mci.commands.end(), command) != mci.commands.end();
    }

    TempFolder music;
    FakeMci mci;
    FakeBeeper beeper;
    FakeChildProcesses processes{timers};
    SoundService sound{{mci, beeper, processes, timers}, {"powershell.exe", "taskkill.exe"}};
    FakeFileDialog fileDialog;
};

TEST_F(TaskTimerPanelTest, StartsFromTheSettings) {
    settings.settings.taskMinutes = 40;
    settings.settings.soundEnabled = false;
    openPanel();
    EXPECT_EQ(textOf(ids::kTaskMinutesField), L"40");
    EXPECT_EQ(page->taskStatus(), "NO TASK RUNNING");
    EXPECT_EQ(labelOf(ids::kTestSoundButton), L"TEST");
    for (const int id : {ids::kTaskMinutesField, ids::kTimerSoundToggle, ids::kMusicButton,
                         ids::kStartTaskButton, ids::kStopTaskButton}) {
        EXPECT_TRUE(enabled(id)) << id;
    }
    EXPECT_FALSE(enabled(ids::kClearSoundButton)) << "no sound file";
    EXPECT_FALSE(enabled(ids::kTestSoundButton)) << "no sound file and the timer sound off";
}

// An empty field and a number too long to hold both give 25, while 0 is raised to 1 and 5000
// lowered to 1440. All cases run on one page: the overlong number comes right after 1440 was saved
// and still gives 25, so the fallback is not the last saved value.
TEST_F(TaskTimerPanelTest, StartTaskTakesTheClampedMinutesAndLeavesTheFieldAsTyped) {
    const struct {
        const wchar_t* typed;
        std::int64_t minutes;
        const char* status;
    } cases[] = {
        {L"", 25, "TASK 25:00"},         {L"0", 1, "TASK 01:00"},
        {L"5000", 1440, "TASK 1440:00"}, {L"99999999999999999999", 25, "TASK 25:00"},
        {L"7", 7, "TASK 07:00"},
    };
    openPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        type(ids::kTaskMinutesField, c.typed);
        click(ids::kStartTaskButton);
        // No time is advanced between the click and this check, so the end can be compared
        // exactly.
        EXPECT_EQ(engine->taskEndsAt(), clock.now() + std::chrono::minutes(c.minutes))
            << "a running timer is replaced";
        EXPECT_EQ(page->taskStatus(), c.status);
        EXPECT_NE(settingsFileText().find("\"task_minutes\": " + std::to_string(c.minutes)),
                  std::string::npos);
        EXPECT_EQ(textOf(ids::kTaskMinutesField), c.typed);
    }
}

// The single minute is walked through as 1 + 58 + 1 seconds, to see the first tick, the last
// second before the end and the end itself.
TEST_F(TaskTimerPanelTest, ATaskCountsDownWhileHiddenAndEndsWithTheSoundAndTheNotice) {
    settings.settings.customSoundPath = musicFile("alarm.wav");
    openPanel();
    mci.commands.clear();
    type(ids::kTaskMinutesField, L"1");
    click(ids::kStartTaskButton);
    EXPECT_TRUE(sent(mciOpenOf(settings.settings.customSoundPath)) || mci.commands.empty())
        << "preloaded (or loaded already at start-up)";
    ShowWindow(host.get(), SW_HIDE);
    // What the user would see on showing the window: the shell rebuilds the page as it shows it.
    timers.advance(1s);
    page->rebuild();
    // The countdown has two spaces after TASK, whereas the text shown right after a start has one,
    // as in "TASK 25:00".
    EXPECT_EQ(page->taskStatus(), "TASK  00:59");
    timers.advance(58s);
    page->rebuild();
    EXPECT_EQ(page->taskStatus(), "TASK  00:01");
    EXPECT_TRUE(dialogs().empty());

    // Cleared just before the final second, so that the list below holds only what the end of the
    // task sends: a rewind and a play, with no new open because the file is already loaded.
    mci.commands.clear();
    timers.advance(1s);
    EXPECT_EQ(page->taskStatus(), "TASK TIMER DONE");
    EXPECT_EQ(mci.commands, (Strings{"seek lumivo_timer to start", "play lumivo_timer from 0"}));
    ShowWindow(host.get(), SW_SHOWNORMAL);  // the user opens the window from the tray
    page->rebuild();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogText(dialogs()[0]), L"Task timer finished.");
    EXPECT_EQ(labelOf(ids::kTestSoundButton), L"STOP");
    EXPECT_FALSE(engine->taskEndsAt());

    // Later ticks must not overwrite the final status with a text for having no task.
    timers.advance(5s);
    EXPECT_EQ(page->taskStatus(), "TASK TIMER DONE") << "no task: the tick leaves it";
    mci.commands.clear();
    // The notice's own button also silences the sound, unlike a click beside the notice.
    clickDialogAction(dialogs()[0], 1);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(sound.isPlaying());
    // Only the first two commands are compared, so the service is free to send more after them.
    EXPECT_EQ(Strings(mci.commands.begin(), mci.commands.begin() + 2),
              (Strings{"stop lumivo_timer wait", "close lumivo_timer"}));
    timers.advance(1s);
    EXPECT_EQ(labelOf(ids::kTestSoundButton), L"TEST");
}

// With the switch off the end is silent even when a sound file is set; with it on, the file plays
// if there is one and the beep sounds otherwise. The notice does not depend on either.
TEST_F(TaskTimerPanelTest, TheEndOfATaskSoundsAsTheTimerSoundSwitchSays) {
    const struct {
        bool soundEnabled;
        bool customSound;
        Strings beeps;
        bool mciPlays;
    } cases[] = {
        {false, true, {}, false},
        {false, false, {}, false},
        {true, false, FakeBeeper::theBeep(), false},
        {true, true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.soundEnabled ? "sound on" : "sound off") +
                     (c.customSound ? ", custom sound" : ", no sound file"));
        settings.settings.soundEnabled = c.soundEnabled;
        settings.settings.customSoundPath = c.customSound ? musicFile() : "";
        openPanel();
        // Opening the panel can already send commands to load the file, so both records are
        // emptied before the task starts.
        beeper.sounds.clear();
        mci.commands.clear();
        engine->startTaskTimer(1);
        // One second more than the task's minute, so the end has surely been reached.
        timers.advance(61s);
        ASSERT_EQ(dialogs().size(), 1u) << "the notice comes in every case";
        EXPECT_EQ(beeper.sounds, c.beeps);
        EXPECT_EQ(sent("play lumivo_timer from 0"), c.mciPlays);
        closePage();
        // The service belongs to the fixture and outlives the page, so the file is unloaded by
        // hand to give the next case a fresh start.
        sound.unload();
    }
}

TEST_F(TaskTimerPanelTest, ClickingBesideTheNoticeClosesItAndTheSoundPlaysOn) {
    settings.settings.customSoundPath = musicFile();
    openPanel();
    engine->startTaskTimer(1);
    timers.advance(61s);
    ASSERT_EQ(dialogs().size(), 1u);
    // A point near the dialog window's top left corner, outside the notice itself.
    const LPARAM corner = MAKELPARAM(3, 3);
    SendMessageW(dialogs()[0], WM_LBUTTONDOWN, MK_LBUTTON, corner);
    SendMessageW(dialogs()[0], WM_LBUTTONUP, 0, corner);
    // Runs the work posted by the click before the dialogs are counted.
    timers.runPosted();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_FALSE(sent("stop lumivo_timer wait"));
}

// TEST needs either the switch or a file: a file can be tried out even with the timer sound off,
// although the end of a task would then be silent. A beep leaves the label at TEST, since only a
// playing file gives the user something to stop.
TEST_F(TaskTimerPanelTest, TestIsEnabledWithASoundToPlayAndItsLabelFollowsThePlaying) {
    const struct {
        bool soundEnabled;
        bool customSound;
        bool testEnabled;
        Strings beeps;
        const wchar_t* labelWhilePlaying;
    } cases[] = {
        {false, false, false, {}, L"TEST"},
        {true, false, true, FakeBeeper::theBeep(), L"TEST"},
        {false, true, true, {}, L"STOP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.soundEnabled ? "sound on" : "sound off") +
                     (c.customSound ? ", custom sound" : ", no sound file"));
        settings.settings.soundEnabled = c.soundEnabled;
        settings.settings.customSoundPath = c.customSound ? musicFile() : "";
        openPanel();
        beeper.sounds.clear();
        EXPECT_EQ(enabled(ids::kTestSoundButton), c.testEnabled);
        EXPECT_EQ(enabled(ids::kClearSoundButton), c.customSound);
        // In the first case the button is disabled, so this click must neither beep nor change the
        // label.
        click(ids::kTestSoundButton);
        EXPECT_EQ(beeper.sounds, c.beeps);
        EXPECT_EQ(labelOf(ids::kTestSoundButton), c.labelWhilePlaying);
        if (c.customSound) {
            timers.advance(30s);
            EXPECT_EQ(labelOf(ids::kTestSoundButton), L"STOP") << "until pressed";
            click(ids::kTestSoundButton);
            EXPECT_FALSE(sound.isPlaying());
            EXPECT_EQ(labelOf(ids::kTestSoundButton), L"TEST");
        }
        closePage();
    }
}

// Follows the fallbacks in order: with MCI refusing the file, a PowerShell host is tried, and once
// the hosts fail too a one-shot player is started. That makes four processes here: the preload's
// host, two more hosts after the click, and the player.
TEST_F(TaskTimerPanelTest, AOneShotPlayersEndTurnsStopBackIntoTest) {
    settings.settings.customSoundPath = musicFile("odd.ogg");
    mci.refuseOpens();
    openPanel();
    // Looked up anew on each call, because the end of one process can start the next.
    const auto lastPlayer = [&] { return processes.of("powershell.exe").back(); };
    // Both kinds run powershell.exe, so they are told apart by whether the eighth argument begins
    // with the host script's first words.
    const auto isHost = [](const auto& player) {
        return player->arguments.at(7).rfind("$ErrorActionPreference", 0) == 0;
    };
    lastPlayer()->end(2);  // the start-up preload's host fails
    click(ids::kTestSoundButton);
    // TEST and the play each load the file again; their hosts fail too.
    for (int host = 0; host < 2; ++host) {
        ASSERT_TRUE(isHost(lastPlayer()));
        EXPECT_EQ(labelOf(ids::kTestSoundButton), L"TEST");
        lastPlayer()->end(2);
    }
    ASSERT_FALSE(isHost(lastPlayer())) << "the one-shot player plays";
    EXPECT_EQ(labelOf(ids::kTestSoundButton), L"STOP");
    // A normal exit is noticed by the page's next tick, hence the second that passes before the
    // label is read.
    lastPlayer()->end(0);
    timers.advance(1s);
    EXPECT_EQ(labelOf(ids::kTestSoundButton), L"TEST");
}

// Stopping leaves "NO TASK", not the "NO TASK RUNNING" of a freshly opened page, and half an hour
// later neither a notice nor a new status has come from the cancelled task.
TEST_F(TaskTimerPanelTest, StopEndsTheTaskButNotTheSound) {
    settings.settings.customSoundPath = musicFile();
    openPanel();
    click(ids::kStartTaskButton);
    click(ids::kTestSoundButton);
    click(ids::kStopTaskButton);
    EXPECT_EQ(page->taskStatus(), "NO TASK");
    EXPECT_FALSE(engine->taskEndsAt());
    EXPECT_TRUE(sound.isPlaying());
    timers.advance(30min);
    EXPECT_EQ(page->taskStatus(), "NO TASK");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(labelOf(ids::kTestSoundButton), L"STOP");
}

TEST_F(TaskTimerPanelTest, MusicImportsThePickedFileAndTurnsTheSoundOn) {
    settings.settings.soundEnabled = false;
    openPanel();
    // Measured before the import, so that the shift caused by the file's name can be worked out
    // below.
    const int minutesTopWithoutFile = topOf(ids::kTaskMinutesField);
    fileDialog.answer = utf8Path(musicFile("Song.MP3"));
    click(ids::kMusicButton);

    // The copy gets a fixed name and a lower-case extension, whatever the picked file was called:
    // "Song.MP3" becomes "timer_sound.mp3".
    const auto copy = profile.dataDir() / "sounds" / "timer_sound.mp3";
    EXPECT_EQ(fileDialog.shownWith,
              (std::vector<Strings>{{"mp3", "wav", "m4a", "aac", "ogg", "flac", "wma"}}));
    EXPECT_EQ(settings.settings.customSoundPath, pathText(copy));
    EXPECT_TRUE(settings.settings.soundEnabled);
    EXPECT_NE(settingsFileText().find("\"sound_enabled\": true"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_TRUE(sent(mciOpenOf(pathText(copy)))) << "the copy is loaded";
    EXPECT_TRUE(enabled(ids::kClearSoundButton));
    // The layout constants are not scaled here, so this holds where one layout unit is one pixel.
    EXPECT_EQ(topOf(ids::kTaskMinutesField) - minutesTopWithoutFile,
              page_layout::kSoundFileGap + page_layout::kSoundFileHeight)
        << "the file's name takes a line of its own";
}

TEST_F(TaskTimerPanelTest, CancellingTheFileDialogChangesNothing) {
    openPanel();
    const std::string before = settingsFileText();
    mci.commands.clear();
    click(ids::kMusicButton);
    // Shows that the click did reach the dialog; otherwise a dead button would pass the checks
    // below as well.
    EXPECT_EQ(fileDialog.shownWith.size(), 1u);
    EXPECT_EQ(settingsFileText(), before);
    EXPECT_TRUE(mci.commands.empty());
    EXPECT_FALSE(enabled(ids::kClearSoundButton));
}

TEST_F(TaskTimerPanelTest, ClearForgetsTheSoundButKeepsItsCopy) {
    openPanel();
    fileDialog.answer = utf8Path(musicFile("Song.MP3"));
    click(ids::kMusicButton);
    const auto copy = profile.dataDir() / "sounds" / "timer_sound.mp3";
    ASSERT_EQ(settings.settings.customSoundPath, pathText(copy));
    const int minutesTopWithFile = topOf(ids::kTaskMinutesField);
    mci.commands.clear();
    click(ids::kClearSoundButton);
    // The exact list shows that clearing stops and closes the file and loads nothing in its place.
    EXPECT_EQ(mci.commands, (Strings{"stop lumivo_timer", "close lumivo_timer"}));
    EXPECT_EQ(settings.settings.customSoundPath, "");
    EXPECT_NE(settingsFileText().find("\"custom_sound_path\": \"\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(copy)) << "the copy stays in the data folder";
    EXPECT_FALSE(enabled(ids::kClearSoundButton));
    EXPECT_LT(topOf(ids::kTaskMinutesField), minutesTopWithFile) << "the file's line has gone";

    // The import had turned the timer sound on and clearing leaves it so; with no file left, the
    // end falls back to the beep.
    engine->startTaskTimer(1);
    timers.advance(61s);
    EXPECT_EQ(beeper.sounds, FakeBeeper::theBeep()) << "the end of a task beeps now";
}

// The switch is on by default, so one click turns it off; with no file either, TEST has nothing
// left to play.
TEST_F(TaskTimerPanelTest, TimerSoundSwitchIsSavedAtOnce) {
    openPanel();
    click(ids::kTimerSoundToggle);
    EXPECT_FALSE(settings.settings.soundEnabled);
    EXPECT_NE(settingsFileText().find("\"sound_enabled\": false"), std::string::npos);
    EXPECT_FALSE(enabled(ids::kTestSoundButton));
}

TEST_F(TaskTimerPanelTest, TheSoundIsLoadedAtStartAndStoppedWhenThePageGoes) {
    settings.settings.customSoundPath = musicFile();
    openPanel();
    EXPECT_TRUE(sent(mciOpenOf(settings.settings.customSoundPath)));
    // Starts the sound so that closing the page has something to stop.
    click(ids::kTestSoundButton);
    mci.commands.clear();
    closePage();
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_EQ(mci.commands.at(0), "stop lumivo_timer wait");
}

}  // namespace
}  // namespace lumivo::testing
