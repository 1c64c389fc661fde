/*
 * Checks how settings travel between the AppSettings record in memory and settings.json in the
 * user's data folder. load() fills the record from the file, or with defaults where there is none
 * or it cannot be used; save() writes the whole record and then tells the listeners of changed.
 * load() has to come first, as save() refuses to run without it. A temporary profile stands in for
 * the user's folder, and most checks compare the raw bytes on disk, so they also notice a file
 * that was rewritten when it should have been left alone.
 */
#include "core/services/settings_service.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/path_text.h"
#include "core/platform/user_folders.h"
#include "support/default_settings_file.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"

namespace lumivo {
namespace {

using testing::readBytes;
using testing::writeBytes;

// The full text of a file holding only defaults. Tests compare it byte for byte, so key order and
// spacing count as well as values.
constexpr const char* kDefaultFile = testing::kDefaultSettingsFile;

class SettingsServiceTest : public ::testing::Test {
protected:
    std::filesystem::path settingsFile() const { return _profile.dataDir() / "settings.json"; }

    // A settings file that is there before the program starts.
    void givenFile(std::string_view text) {
        // Nothing has called load() at this point, so the data folder may not exist yet and the
        // file could not be written into it.
        std::filesystem::create_directories(_profile.dataDir());
        writeBytes(settingsFile(), text);
    }

    // Members are constructed in the order they are declared: the profile is in place before the
    // service exists and outlives it.
    testing::TempProfile _profile;
    SettingsService _service;
};

TEST_F(SettingsServiceTest, WithoutAFileWritesTheDefaults) {
    _service.load();
    EXPECT_EQ(_service.settings, AppSettings{});
    EXPECT_EQ(readBytes(settingsFile()), kDefaultFile);
}

TEST_F(SettingsServiceTest, ReadsTheFileWithoutRewritingIt) {
    // Valid JSON with unusual values: 7.9 is cut to 7, the number 5 becomes the text "5", and 0
    // and -5 are taken as they are, without being forced into a range. Keys that are absent keep
    // their defaults, and the unknown "extra" is passed over.
    const std::string text =
        R"({"interval_seconds": 7.9, "custom_sound_path": 5, "battery_threshold_percent": 0,)"
        R"( "still_on_reminder_hours": -5, "theme_mode": "light", "extra": [1]})";
    givenFile(text);
    _service.load();

    AppSettings expected;
    expected.intervalSeconds = 7;
    expected.customSoundPath = "5";
    expected.batteryThresholdPercent = 0;
    expected.stillOnReminderHours = -5;
    expected.themeMode = "light";
    EXPECT_EQ(_service.settings, expected);
    EXPECT_EQ(readBytes(settingsFile()), text);
}

// The broken file stays as it is until something is saved, and is then replaced whole.
TEST_F(SettingsServiceTest, UnreadableFileGivesDefaultsAndIsLeftAlone) {
    using namespace std::string_literals;
    // Empty text, roots that are not objects, an object cut short, fields of the wrong type, bytes
    // that are not UTF-8 and a number beyond the range of a double. One bad field rejects the
    // whole file: the good task_minutes of 40 beside the text "30" is lost too. The s suffix keeps
    // the zero byte, which a plain C string would end at.
    for (const std::string& text : std::vector<std::string>{
             "", "null", "[]", "{", "\"text\"", R"({"interval_seconds": "30", "task_minutes": 40})",
             R"({"pomodoro_enabled": 1})", "{\"theme_mode\": \"\xff\"}", "\xff\xfe{\0}"s,
             R"({"task_minutes": 1e999})",
             // Reading a file nested this deeply would overflow the stack.
             R"({"future": )" + std::string(20000, '[') + std::string(20000, ']') +
                 R"(, "task_minutes": 40})"}) {
        givenFile(text);
        // A new service for each text, so the defaults seen below cannot be left over from the row
        // before.
        SettingsService service;
        service.load();
        EXPECT_EQ(service.settings, AppSettings{}) << text;
        EXPECT_EQ(readBytes(settingsFile()), text);

        service.save();
        EXPECT_EQ(readBytes(settingsFile()), kDefaultFile);
    }
}

TEST_F(SettingsServiceTest, PomodoroIsTurnedOffAndSavedAtOnce) {
    // The one case here in which load() rewrites a file it could read: a true pomodoro_enabled is
    // switched off and saved without waiting for save(). The other known values survive, and
    // old_key is dropped by the rewrite.
    givenFile(R"({"pomodoro_enabled": true, "pomodoro_focus_minutes": 50, "old_key": 1})");
    _service.load();
    EXPECT_FALSE(_service.settings.pomodoroEnabled);
    EXPECT_EQ(_service.settings.pomodoroFocusMinutes, 50);

    std::string expected = kDefaultFile;
    // 28 is the length of the text searched for: 24 characters for the quoted key, 2 for the colon
    // and space, 2 for the digits. Everything else must equal the defaults.
    expected.replace(expected.find("\"pomodoro_focus_minutes\": 25"), 28,
                     "\"pomodoro_focus_minutes\": 50");
    EXPECT_EQ(readBytes(settingsFile()), expected);
}

TEST_F(SettingsServiceTest, UnknownKeyIsGoneAfterTheNextSave) {
    const std::string text = R"({"task_minutes": 40, "future_key": "kept until saved"})";
    givenFile(text);
    _service.load();
    // Loading ignores the unknown key but leaves it on disk. It goes only with a save, which
    // writes the known fields and nothing carried over from the old text.
    EXPECT_EQ(readBytes(settingsFile()), text);

    _service.save();
    const std::string saved = readBytes(settingsFile());
    EXPECT_EQ(saved.find("future_key"), std::string::npos);
    EXPECT_NE(saved.find("\"task_minutes\": 40,"), std::string::npos);
}

TEST_F(SettingsServiceTest, SaveWritesTheChangedFieldsAsUtf8WithoutEscapes) {
    _service.load();
    _service.settings.customSoundPath = "C:\\Users\\Zo\xc3\xab\\M\xc3\xbasica\\\xe2\x98\x95.mp3";
    _service.settings.intervalSeconds = 45;
    _service.save();

    const std::string saved = readBytes(settingsFile());
    EXPECT_NE(saved.find("\"interval_seconds\": 45,"), std::string::npos);
    EXPECT_NE(saved.find("\"custom_sound_path\": \"C:\\\\Users\\\\Zo\xc3\xab\\\\M\xc3\xbasica\\\\"
                         "\xe2\x98\x95.mp3\","),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.front(), '{');  // no byte-order mark
    EXPECT_EQ(saved.back(), '}');   // no newline at the end

    // A second service has only the file to go by, so equality here proves that the path survives
    // the whole round trip.
    SettingsService reread;
    reread.load();
    EXPECT_EQ(reread.settings, _service.settings);
}

// Text that is not UTF-8 (a path converted badly, say) is saved with replacement characters.
TEST_F(SettingsServiceTest, InvalidUtf8InATextFieldStillSaves) {
    _service.load();
    _service.settings.themeMode = "da\xffrk";
    ASSERT_NO_THROW(_service.save());
    // The byte FF cannot occur in UTF-8. It is written as EF BF BD, the encoding of the
    // replacement character U+FFFD, and the letters around it stay.
    EXPECT_NE(readBytes(settingsFile()).find("\"theme_mode\": \"da\xef\xbf\xbdrk\""),
              std::string::npos);
}

TEST_F(SettingsServiceTest, SaveBeforeLoadIsAProgrammingError) {
    // The refusal comes before the disk is touched. Writing a record that was never loaded could
    // put defaults over the user's own settings.
    EXPECT_THROW(_service.save(), std::logic_error);
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(SettingsServiceTest, SaveRecreatesAFolderRemovedMeanwhile) {
    _service.load();
    // load() had created the folder, so save() cannot rely on it still being there and has to
    // create it again.
    std::filesystem::remove_all(_profile.dataDir());
    _service.save();
    EXPECT_EQ(readBytes(settingsFile()), kDefaultFile);
}

// A settings "file" that is a folder can be neither read nor replaced: defaults in memory, and
// the save names the file it could not write.
TEST_F(SettingsServiceTest, FailedSaveNamesTheFile) {
    std::filesystem::create_directories(settingsFile());
    // A path that cannot be read is no error for load(); only the save below reports it.
    _service.load();
    EXPECT_EQ(_service.settings, AppSettings{});
    try {
        _service.save();
        FAIL() << "save() succeeded";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(pathText(settingsFile())), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(settingsFile()));
}

// Listeners hear of a change once it is on disk, and never of one that could not be saved.
TEST_F(SettingsServiceTest, OnlyASavedChangeIsAnnounced) {
    _service.load();
    std::vector<bool> onDiskWhenHeard;
    // The listener reads the file back while it is being called, so it records true only if the
    // new value was already on disk at that moment.
    const Connection listening = _service.changed.connect([&] {
        onDiskWhenHeard.push_back(readBytes(settingsFile()).find("\"task_minutes\": 7") !=
                                  std::string::npos);
    });
    _service.settings.taskMinutes = 7;
    _service.save();
    EXPECT_EQ(onDiskWhenHeard, std::vector<bool>{true});

    // A folder in the file's place makes the next save fail. The exception leaves save() before
    // the listeners are called, so the count stays at one.
    std::filesystem::remove(settingsFile());
    std::filesystem::create_directories(settingsFile());
    EXPECT_THROW(_service.save(), std::system_error);
    EXPECT_EQ(onDiskWhenHeard.size(), 1u) << "a failed save announced a change";
}

TEST_F(SettingsServiceTest, DataFolderIsBelowTheUserProfile) {
    const auto folder = SettingsService::appDataDir();
    EXPECT_EQ(folder, _profile.folder() / "AppData" / "Roaming" / "Lumivo");
    // Asking for the folder also creates it: no load() has run in this test.
    EXPECT_TRUE(std::filesystem::is_directory(folder.native()));
}

TEST_F(SettingsServiceTest, DataFolderThatCannotBeCreatedNamesFolderAndCause) {
    const auto blocker = _profile.folder() / "not-a-folder";
    writeBytes(blocker, "a file where the profile should be");
    // USERPROFILE now names a regular file, below which no folder can be created. The old value
    // comes back when this variable goes out of scope.
    const testing::ScopedEnvironment profile("USERPROFILE", blocker);
    const auto folder = blocker / "AppData" / "Roaming" / "Lumivo";

    try {
        SettingsService service;
        service.load();
        FAIL() << "load() succeeded";
    } catch (const std::system_error& e) {
        const std::string message = e.what();
        // The message has to carry both the folder and the system's own text for the cause, so
        // that a user can tell what failed and why.
        EXPECT_NE(message.find(pathText(folder)), std::string::npos) << message;
        EXPECT_NE(message.find(e.code().message()), std::string::npos) << message;
        EXPECT_TRUE(e.code());
    }
}

#ifndef _WIN32
// Without USERPROFILE the same three names go below the platform's application-support folder.
TEST_F(SettingsServiceTest, WithoutUserProfileUsesTheApplicationSupportFolder) {
    const auto support = _profile.folder() / "support";
    // Sends the fallback into the temporary profile, so that the test creates nothing in the real
    // user's folders.
    const testing::ScopedEnvironment data("XDG_DATA_HOME", support);
    // A variable that is not set and one set to an empty text must lead to the same fallback. An
    // empty path taken literally would give a folder relative to the working directory.
    for (const std::optional<std::filesystem::path>& value :
         {std::optional<std::filesystem::path>{}, std::optional<std::filesystem::path>{""}}) {
        const testing::ScopedEnvironment unset("USERPROFILE", value);
        const auto folder = SettingsService::appDataDir();
        EXPECT_EQ(folder, support / "AppData" / "Roaming" / "Lumivo");
        EXPECT_TRUE(std::filesystem::is_directory(folder.native()));
    }
}
#else
// On Windows the fallback is the real roaming folder, which a test must not create folders in:
// only its lookup is checked.
TEST_F(SettingsServiceTest, ApplicationSupportFolderIsTheRoamingFolder) {
    const auto folder = platform::applicationSupportFolder();
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_EQ(folder.filename(), "Roaming");
    EXPECT_TRUE(std::filesystem::is_directory(folder.native()));
}
#endif

}  // namespace
}  // namespace lumivo
