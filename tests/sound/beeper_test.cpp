// The system beeps, for real: the last resort of the sound service.
#include "win32/beeper.h"

#include <gtest/gtest.h>

namespace lumivo::testing {
namespace {

TEST(Win32Beeper, TheInformationSoundAndTheTwoTonesAreAccepted) {
    win32::Win32Beeper beeper;
    EXPECT_TRUE(beeper.messageBeep(0x40));
    EXPECT_TRUE(beeper.beep(880, 180));
    EXPECT_TRUE(beeper.beep(1175, 220));
}

}  // namespace
}  // namespace lumivo::testing
