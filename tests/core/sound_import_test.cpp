// Importing the user's sound file: the copy in the data folder, and what becomes of earlier ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "support/sound_fixture.h"

namespace lumivo::testing {
namespace {

class SoundImportTest : public SoundFixture {
protected:
    std::filesystem::path soundsDir() const { return profile.dataDir() / "sounds"; }

    std::optional<std::filesystem::path> import(const std::string& picked) {
        std::optional<std::filesystem::path> copy;
        bool done = false;
        sound.importCustomSound(std::filesystem::path(std::u8string(picked.begin(), picked.end())),
                                [&](std::optional<std::filesystem::path> result) {
                                    copy = std::move(result);
                                    done = true;
                                });
        EXPECT_TRUE(done);
        return copy;
    }

    std::set<std::string> soundsFolder() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(soundsDir())) {
            names.insert(pathText(entry.path().filename()));
        }
        return names;
    }

    static std::string contentOf(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempProfile profile;
};

TEST_F(SoundImportTest, EachImportLeavesOneCopyAndLoadsIt) {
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
    ASSERT_TRUE(import(soundFile("bell.ogg")));
    EXPECT_EQ(soundsFolder(), (std::set<std::string>{"timer_sound.ogg", "timer_sound_folder",
                                                     "mine.mp3", "my_timer_sound.ogg"}));
}

TEST_F(SoundImportTest, PickingTheCurrentCopyItselfKeepsIt) {
    const auto copy = import(soundFile("bell.wav"));
    ASSERT_TRUE(copy);
    const auto again = import(pathText(*copy));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *copy);
    EXPECT_EQ(contentOf(*again), "not really audio");
}

TEST_F(SoundImportTest, AMissingFileYieldsNothingAndChangesNothing) {
    const auto copy = import(pathText(folder.path() / "gone.mp3"));
    EXPECT_FALSE(copy);
    EXPECT_FALSE(std::filesystem::exists(soundsDir()));
    EXPECT_TRUE(mci.commands.empty());
}

}  // namespace
}  // namespace lumivo::testing
