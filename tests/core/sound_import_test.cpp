// Importing the user's sound file: the copy in the data folder, and what becomes of earlier ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "core/utf8_path.h"
#include "support/sound_fixture.h"

namespace lumivo::testing {
namespace {

class SoundImportTest : public SoundFixture {
protected:
    std::filesystem::path soundsDir() const { return profile.dataDir() / "sounds"; }

    // Turns the callback of importCustomSound into a return value. The callback writes to local
    // variables by reference, so it has to run before the call returns, and the check on done
    // makes sure that it did. An empty result means the import failed.
    std::optional<Path> import(const std::string& picked) {
        std::optional<Path> copy;
        bool done = false;
        // The picked name is UTF-8. Going through u8string says so to the path, where plain char
        // would be read in the system's code page on Windows.
        sound.importCustomSound(std::filesystem::path(std::u8string(picked.begin(), picked.end())),
                                [&](std::optional<Path> result) {
                                    copy = std::move(result);
                                    done = true;
                                });
        EXPECT_TRUE(done);
        return copy;
    }

    // Names come back as a set because a directory is listed in no fixed order. The sounds folder
    // has to exist, or the iterator throws.
    std::set<std::string> soundsFolder() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(soundsDir())) {
            names.insert(pathText(entry.path().filename()));
        }
        return names;
    }

    // Changes ASCII letters only and leaves the bytes of other UTF-8 characters alone, whatever
    // the locale.
    static std::string lowerCase(std::string name) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return name;
    }

    // Binary mode keeps line ends as they are. A file that cannot be opened reads as empty text.
    static std::string contentOf(const Path& file) {
        std::ifstream in(std::filesystem::path(file.native()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempProfile profile;
};

TEST_F(SoundImportTest, EachImportLeavesOneCopyAndLoadsIt) {
    // The steps share one folder that is not emptied in between, so each import has to clear away
    // the copy of the step before. The copy's name is fixed and only the extension follows the
    // picked file, in lower case, or mp3 where there is none: "Song.MP3" gives "timer_sound.mp3".
    const struct {
        const char* picked;
        const char* copy;
    } steps[] = {
        {"Song.MP3", "timer_sound.mp3"},
        {"alarm.flac", "timer_sound.flac"},
        {"no extension", "timer_sound.mp3"},
        {"Other.Mp3", "timer_sound.mp3"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e 'x'.wav",
         "timer_sound.wav"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.picked);
        const std::string picked = soundFile(step.picked);
        // Each source holds its own name as content, so the copy shows which file it was made from
        // even when two steps end in the same file name.
        std::ofstream(std::filesystem::path(std::u8string(picked.begin(), picked.end())))
            << step.picked;
        mci.commands.clear();

        const auto copy = import(picked);
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy, soundsDir() / step.copy);
        EXPECT_EQ(contentOf(*copy), step.picked);
        EXPECT_EQ(soundsFolder(), std::set<std::string>{step.copy});
        EXPECT_EQ(mci.commands.back(), open(pathText(*copy), 1)) << "the copy is loaded";
    }
}

TEST_F(SoundImportTest, OtherEarlierCopiesGoAndOtherFilesStay) {
    std::filesystem::create_directories(soundsDir() / "timer_sound_folder");
    for (const char* name :
         {"timer_sound_old.wav", "timer_sound", "mine.mp3", "my_timer_sound.ogg"}) {
        std::ofstream(soundsDir() / name) << name;
    }
    // Of the entries above, only the plain files whose names begin with "timer_sound" go. A folder
    // with that beginning stays, and so does "my_timer_sound.ogg", where the text comes later in
    // the name.
    ASSERT_TRUE(import(soundFile("bell.ogg")));
    EXPECT_EQ(soundsFolder(), (std::set<std::string>{"timer_sound.ogg", "timer_sound_folder",
                                                     "mine.mp3", "my_timer_sound.ogg"}));
}

// Windows compares file names without regard to case: the new "timer_sound.mp3" is written into
// an existing "timer_sound.MP3", which then holds the new copy and must not be removed as an
// earlier one. Under Wine that is what happens here; a case-sensitive file system keeps the two
// apart, and there the older file stays beside the copy, as the name comparison decides.
TEST_F(SoundImportTest, AnEarlierCopyNamedAsTheNewOneButForCaseIsKeptAsTheNewCopy) {
    const struct {
        const char* existing;
        const char* picked;  // none: the existing copy itself is picked
        const char* copy;
        bool existingStays;
    } cases[] = {
        {"timer_sound.MP3", "song.mp3", "timer_sound.mp3", true},
        {"timer_sound.Wav", "bell.WAV", "timer_sound.wav", true},
        {"TIMER_SOUND.FLAC", "alarm.flac", "timer_sound.flac", true},
        {"timer_sound.MP3", nullptr, "timer_sound.mp3", true},
        {"timer_sound.MP3", "bell.wav", "timer_sound.wav", false},
        {"Timer_Sound_old.ogg", "song.mp3", "timer_sound.mp3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + " then " + (c.picked ? c.picked : "itself"));
        // Here every row needs an empty folder, since the outcome depends on exactly one earlier
        // copy being there.
        std::filesystem::remove_all(soundsDir());
        std::filesystem::create_directories(soundsDir());
        const auto existing = soundsDir() / c.existing;
        std::ofstream(existing, std::ios::binary) << "earlier copy";
        const std::string picked = c.picked ? soundFile(c.picked) : pathText(existing);
        // Read before the import, because in the "itself" row the picked file lies in the folder
        // that the import writes to and clears.
        const std::string pickedContent = contentOf(utf8Path(picked));

        const auto copy = import(picked);
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy, soundsDir() / c.copy);
        EXPECT_EQ(contentOf(*copy), pickedContent) << "the new copy survives";
        EXPECT_EQ(std::filesystem::exists(existing), c.existingStays);
        // Where case matters to the file system, two names may be left that differ only in case.
        // Lowered, both equal the copy's name, so the check holds on either kind of system and
        // still catches any other leftover.
        for (const std::string& name : soundsFolder()) {
            EXPECT_EQ(lowerCase(name), c.copy) << "an earlier copy left behind";
        }
        EXPECT_EQ(mci.commands.back(), open(pathText(*copy), 1)) << "the copy is loaded";
    }
}

TEST_F(SoundImportTest, PickingTheCurrentCopyItselfKeepsIt) {
    const auto copy = import(soundFile("bell.wav"));
    ASSERT_TRUE(copy);
    // Source and target are now the same file. Emptying the target before reading, or removing
    // earlier copies without sparing this one, would lose the sound.
    const auto again = import(pathText(*copy));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *copy);
    EXPECT_EQ(contentOf(*again), "not really audio");
}

TEST_F(SoundImportTest, AMissingFileYieldsNothingAndChangesNothing) {
    const auto copy = import(pathText(folder.path() / "gone.mp3"));
    EXPECT_FALSE(copy);
    // The missing source is noticed before anything is prepared: no folder is created, and no
    // command goes out that could disturb a sound already loaded.
    EXPECT_FALSE(std::filesystem::exists(soundsDir()));
    EXPECT_TRUE(mci.commands.empty());
}

}  // namespace
}  // namespace lumivo::testing
