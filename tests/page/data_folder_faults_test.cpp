// The page and the engine while their data folder is deleted, out of space or holds garbage:
// the program runs on with what it has in memory and writes it whole at the next write that can.
#include <gtest/gtest.h>

#include "data_folder_fixture.h"
#include "ui/home_page_ids.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
namespace ids = page_ids;

TEST_F(FullDiskTest, ChangesAndSessionsStayInMemoryAndAreWrittenOnceTheDiskHasRoom) {
    openPage();
    type(ids::kAutoOffField, L"1");
    click(ids::kPowerButton);
    ASSERT_TRUE(engine->isOn());
    const std::string settingsBefore = readBytes(settingsFile());
    {
        const FullDisk full(tinyDisk);

        click(ids::kBatteryAutoOffToggle);
        EXPECT_TRUE(settings.settings.batteryAutoOffEnabled) << "the engine uses it at once";
        ASSERT_EQ(unhandledErrors.size(), 1u) << "the failed save is an unhandled error";
        EXPECT_NE(unhandledErrors[0].find("settings.json"), std::string::npos)
            << unhandledErrors[0];

        timers.advance(80s);
        EXPECT_EQ(page->status(), "OFF - timer ended");
        EXPECT_EQ(failedHistoryWrites, 1);
        EXPECT_EQ(history().sessions.size(), 1u) << "the record stays in memory";

        click(ids::kPowerButton);
        EXPECT_FALSE(engine->isOn()) << "a power button whose save fails does not switch";
        EXPECT_EQ(unhandledErrors.size(), 2u);

        EXPECT_EQ(readBytes(settingsFile()), settingsBefore);
        EXPECT_EQ(filesInDataFolder(), std::vector<std::string>{"settings.json"})
            << "no temporary file is left behind";
    }

    click(ids::kPowerButton);
    ASSERT_TRUE(engine->isOn());
    EXPECT_EQ(settingsOnDisk(), settings.settings) << "the whole record, the battery flag too";
    EXPECT_TRUE(settingsOnDisk().batteryAutoOffEnabled);
    timers.advance(80s);
    EXPECT_EQ(page->status(), "OFF - timer ended");
    EXPECT_EQ(sessionsOnDisk(), 2u) << "the kept record goes with the next session's write";
    EXPECT_EQ(failedHistoryWrites, 1);
    EXPECT_EQ(unhandledErrors.size(), 2u);
}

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

    std::filesystem::remove_all(dataDir);
    click(ids::kBatteryAutoOffToggle);
    ASSERT_TRUE(std::filesystem::exists(settingsFile()));
    EXPECT_EQ(settingsOnDisk(), settings.settings);
    EXPECT_TRUE(unhandledErrors.empty());
}

TEST_F(DataFolderTest, GarbageInTheSettingsFileIsReplacedWholeByTheNextSave) {
    settings.settings.intervalSeconds = 33;
    settings.settings.stillOnReminderHours = 6;
    openPage();
    type(ids::kAutoOffField, L"1");
    click(ids::kPowerButton);
    timers.advance(80s);
    ASSERT_EQ(sessionsOnDisk(), 1u);
    const std::string historyBefore = readBytes(historyFile());
    const AppSettings inMemory = settings.settings;

    writeBytes(settingsFile(), "\0\xff{\"interval_seconds\": [garbage"s);
    timers.advance(5s);
    EXPECT_EQ(settings.settings, inMemory) << "the file is never read again while running";
    EXPECT_EQ(textOf(ids::kNudgeField), L"33");

    click(ids::kBatteryAutoOffToggle);
    AppSettings expected = inMemory;
    expected.batteryAutoOffEnabled = true;
    EXPECT_EQ(settingsOnDisk(), expected);
    EXPECT_EQ(readBytes(historyFile()), historyBefore);
    EXPECT_TRUE(unhandledErrors.empty());
}

}  // namespace
}  // namespace lumivo::testing
