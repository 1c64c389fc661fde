// The real MCI of winmm on a WAV file the test writes itself, with the commands the sound service
// sends. Under Wine the answers are the ones Wine 8 gives (its mpegvideo device, through
// GStreamer, refuses a WAV file); on Windows any open attempt may win.
#include "win32/mci.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/services/mci_commands.h"
#include "sound/sound_test_support.h"
#include "sound/wav_file.h"
#include "support/temp_profile.h"

namespace lumivo::testing {
namespace {

namespace mci = mci_commands;

constexpr std::uint32_t kNoSuchDevice = 263;  // MCIERR_INVALID_DEVICE_NAME

class WinmmMciTest : public ::testing::Test {
protected:
    std::string open(const std::filesystem::path& file, int attempt) {
        return mci::openCommand(mci::mediaPath(file), mci::kOpenDeviceClauses[attempt - 1]);
    }

    TempFolder folder;
    win32::WinmmMci device;
};

TEST_F(WinmmMciTest, AWavFileOpensAndPlaysWithTheServicesCommands) {
    const auto wav = folder.path() / "alarm tone \xC3\xA9t\xC3\xA9.wav";
    writeWav(wav);
    EXPECT_EQ(device.sendString("close lumivo_timer"), kNoSuchDevice) << "nothing open yet";
    if (runningUnderWine()) {
        const struct {
            std::string command;
            std::uint32_t answer;
        } steps[] = {
            {open(wav, 1), 277},
            {open(wav, 2), 277},
            {open(wav, 3), 0},
            {"seek lumivo_timer to start", 0},
            {"play lumivo_timer from 0", 0},
            {"play lumivo_timer", 0},
            {"stop lumivo_timer wait", 0},
            {"close lumivo_timer", 0},
            {open(wav, 4), 0},
            {"stop lumivo_timer", 0},
            {"close lumivo_timer", 0},
            {"close lumivo_timer", kNoSuchDevice},
        };
        for (const auto& step : steps) {
            EXPECT_EQ(device.sendString(step.command), step.answer) << step.command;
        }
        return;
    }
    int attempt = 1;
    while (attempt <= 4 && device.sendString(open(wav, attempt)) != 0) ++attempt;
    ASSERT_LE(attempt, 4) << "no open attempt succeeded";
    EXPECT_EQ(device.sendString("play lumivo_timer from 0"), 0u);
    EXPECT_EQ(device.sendString("stop lumivo_timer wait"), 0u);
    EXPECT_EQ(device.sendString("close lumivo_timer"), 0u);
}

TEST_F(WinmmMciTest, NoAttemptOpensAFileThatIsNotAudio) {
    const auto text = folder.path() / "notes.standin";
    std::ofstream(text) << "host=ready";
    for (int attempt = 1; attempt <= 4; ++attempt) {
        EXPECT_NE(device.sendString(open(text, attempt)), 0u) << attempt;
    }
    EXPECT_EQ(device.sendString("close lumivo_timer"), kNoSuchDevice);
}

}  // namespace
}  // namespace lumivo::testing
