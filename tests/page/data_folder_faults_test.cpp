// The page and the engine while their data folder is deleted, out of space or holds garbage:
// the program runs on with what it has in memory and writes it whole at the next write that can;
// a press whose settings cannot be saved says so.
#include <gtest/gtest.h>

#include <string>

#include "data_folder_fixture.h"
#include "ui/home_page_ids.h"
#include "win32/startup_service.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
namespace ids = page_ids;

// Three writes meet the full disk: a switch's save, the history at the session's end and a power
// button's save. The first two keep their change in memory, the third drops the press, and later
// writes must carry what was kept.
TEST_F(FullDiskTest, ChangesAndSessionsStayInMemoryAndAreWrittenOnceTheDiskHasRoom) {
    openPage();
    // With 1 in this field the session ends by itself within the 80 s advanced below, and so does
    // the second one.
    type(ids::kAutoOffField, L"1");
    click(ids::kPowerButton);
    ASSERT_TRUE(engine->isOn());
    // Taken after the press has saved, so these are the last bytes written while there was room.
    const std::string settingsBefore = readBytes(settingsFile());
    {
        // The disk is full for as long as this object lives; the end of the block gives the room
        // back.
        const FullDisk full(tinyDisk);

        click(ids::kBatteryAutoOffToggle);
        EXPECT_TRUE(settings.settings.batteryAutoOffEnabled) << "the engine uses it at once";
        ASSERT_EQ(dialogs().size(), 1u) << "the failed save is shown";
        const std::wstring notice = dialogText(dialogs()[0]);
        EXPECT_NE(notice.find(L"settings.json"), std::wstring::npos) << win32::narrow(notice);
        // Closed before the next step, so that the next count of one dialog means a new notice.
        clickDialogAction(dialogs()[0], 1);

        // The session's end writes the history, which fails and is counted. It opens no dialog:
        // the one found after the next press belongs to that press.
        timers.advance(80s);
        EXPECT_EQ(page->status(), "OFF - timer ended");
        EXPECT_EQ(failedHistoryWrites, 1);
        EXPECT_EQ(history().sessions.size(), 1u) << "the record stays in memory";

        click(ids::kPowerButton);
        EXPECT_FALSE(engine->isOn()) << "a power button whose save fails does not switch";
        ASSERT_EQ(dialogs().size(), 1u);
        clickDialogAction(dialogs()[0], 1);

        EXPECT_EQ(readBytes(settingsFile()), settingsBefore);
        // The exact list also shows that the failed history write left no file of its own.
        EXPECT_EQ(filesInDataFolder(), std::vector<std::string>{"settings.json"})
            << "no temporary file is left behind";
    }

    // The same press now succeeds, and its save carries the battery flag that could not be written
    // before.
    click(ids::kPowerButton);
    ASSERT_TRUE(engine->isOn());
    EXPECT_EQ(settingsOnDisk(), settings.settings) << "the whole record, the battery flag too";
    EXPECT_TRUE(settingsOnDisk().batteryAutoOffEnabled);
    timers.advance(80s);
    EXPECT_EQ(page->status(), "OFF - timer ended");
    // One record kept from the failed write and one from this session make two.
    EXPECT_EQ(sessionsOnDisk(), 2u) << "the kept record goes with the next session's write";
    EXPECT_EQ(failedHistoryWrites, 1);
    EXPECT_TRUE(unhandledErrors.empty()) << "every failed save was shown instead";
}

// One row: the test's name, the control to click, and whether the engine is on before the click
// and so must still be on after it.
struct SaveFailure {
    const char* name;
    int control;
    bool sessionRunning;
};

// The power button and the switches over a data folder that cannot take the settings file.
class SaveFailureTest : public FullDiskTest, public ::testing::WithParamInterface<SaveFailure> {
protected:
    void TearDown() override {
        FullDiskTest::TearDown();
        // "Start with Windows" writes the user's Run value before it saves.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, win32::StartupService::kRunKey,
                           win32::StartupService::kValueName);
    }

    // The text of the error that saving the settings gives now.
    std::string saveError() {
        // Makes a real save, so it gives the error only while the disk is full.
        try {
            settings.save();
        } catch (const std::exception& error) {
            return error.what();
        }
        // Should the save succeed, this text lands in the expected notice and the comparison fails
        // with a readable reason.
        return "(the save did not fail)";
    }
};

TEST_P(SaveFailureTest, ShowsTheErrorInANoticeAndChangesNothingElse) {
    openPage();
    // The session starts while the disk has room, since a power button whose save fails does not
    // switch.
    if (GetParam().sessionRunning) {
        click(ids::kPowerButton);
        ASSERT_TRUE(engine->isOn());
    }
    const std::string fileBefore = readBytes(settingsFile());
    const std::string statusBefore = page->status();
    const FullDisk full(tinyDisk);
    // The expected wording comes from a save on the same full disk, so the test holds no system
    // message text that could vary.
    const std::string error = saveError();

    click(GetParam().control);

    ASSERT_EQ(dialogs().size(), 1u) << "the failure is not invisible";
    EXPECT_EQ(dialogText(dialogs()[0]), L"Could not save settings: " + win32::widen(error));
    // Covers both directions of the power button: a press to turn on leaves the engine off, and a
    // press to turn off leaves it on.
    EXPECT_EQ(engine->isOn(), GetParam().sessionRunning);
    EXPECT_EQ(page->status(), statusBefore);
    EXPECT_EQ(engine->taskRemainingHms(), std::nullopt) << "no task runs on minutes not kept";
    EXPECT_EQ(readBytes(settingsFile()), fileBefore);
    EXPECT_TRUE(unhandledErrors.empty());
    clickDialogAction(dialogs()[0], 1);
    EXPECT_TRUE(dialogs().empty()) << "OK closes it";
}

// The power button has two rows because the press means the opposite in each. The names become
// part of the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Page, SaveFailureTest,
    ::testing::Values(SaveFailure{"PowerButtonTurningOn", ids::kPowerButton, false},
                      SaveFailure{"PowerButtonTurningOff", ids::kPowerButton, true},
                      SaveFailure{"StartWithWindows", ids::kStartWithWindowsToggle, false},
                      SaveFailure{"BatteryAutoOff", ids::kBatteryAutoOffToggle, false},
                      SaveFailure{"TimerSound", ids::kTimerSoundToggle, false},
                      SaveFailure{"StartTask", ids::kStartTaskButton, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder is removed before each kind of write, so the history and the settings must each
// create it without the other's help.
TEST_F(DataFolderTest, ADeletedFolderIsCreatedAgainByTheNextWriteOfEitherFile) {
    openPage();
    type(ids::kAutoOffField, L"1");
    click(ids::kPowerButton);
    ASSERT_TRUE(engine->isOn());

    std::filesystem::remove_all(dataDir);
    timers.advance(80s);
    EXPECT_EQ(page->status(), "OFF - timer ended");
    EXPECT_EQ(failedHistoryWrites, 0);
    ASSERT_TRUE(std::filesystem::exists(historyFile())) << "the session is not lost";
    EXPECT_EQ(sessionsOnDisk(), 1u);

    // Removed a second time because the history write has just created it again, and the settings
    // save would otherwise find it there.
    std::filesystem::remove_all(dataDir);
    click(ids::kBatteryAutoOffToggle);
    ASSERT_TRUE(std::filesystem::exists(settingsFile()));
    EXPECT_EQ(settingsOnDisk(), settings.settings);
    EXPECT_TRUE(unhandledErrors.empty());
}

TEST_F(DataFolderTest, GarbageInTheSettingsFileIsReplacedWholeByTheNextSave) {
    // Set before the page opens, so that its field shows 33 and the save at the end has values of
    // the test's own to keep.
    settings.settings.intervalSeconds = 33;
    settings.settings.stillOnReminderHours = 6;
    openPage();
    type(ids::kAutoOffField, L"1");
    click(ids::kPowerButton);
    timers.advance(80s);
    ASSERT_EQ(sessionsOnDisk(), 1u);
    const std::string historyBefore = readBytes(historyFile());
    // A copy from before the damage, against which both the memory and the later file are
    // compared.
    const AppSettings inMemory = settings.settings;

    // The s suffix keeps the leading NUL; as a plain C string the text would end there and the
    // file would be empty.
    writeBytes(settingsFile(), "\0\xff{\"interval_seconds\": [garbage"s);
    timers.advance(5s);
    EXPECT_EQ(settings.settings, inMemory) << "the file is never read again while running";
    EXPECT_EQ(textOf(ids::kNudgeField), L"33");

    click(ids::kBatteryAutoOffToggle);
    // One click changes one flag, so the file must equal the earlier copy with just that flag set,
    // and nothing of the garbage may remain.
    AppSettings expected = inMemory;
    expected.batteryAutoOffEnabled = true;
    EXPECT_EQ(settingsOnDisk(), expected);
    EXPECT_EQ(readBytes(historyFile()), historyBefore);
    EXPECT_TRUE(unhandledErrors.empty());
}

}  // namespace
}  // namespace lumivo::testing
