#pragma once

namespace lumivo::page_ids {

// Control ids of the page's child windows, so that tests and accessibility tools can find them.
constexpr int kPowerButton = 100;
constexpr int kNudgeField = 110;
constexpr int kAutoOffField = 111;
constexpr int kStartWithWindowsToggle = 112;
constexpr int kBatteryAutoOffToggle = 113;
constexpr int kBatteryPercentField = 114;
constexpr int kStillOnField = 115;
constexpr int kTaskMinutesField = 120;
constexpr int kTimerSoundToggle = 121;
constexpr int kMusicButton = 122;
constexpr int kClearSoundButton = 123;
constexpr int kTestSoundButton = 124;
constexpr int kStartTaskButton = 125;
constexpr int kStopTaskButton = 126;
constexpr int kQuitButton = 130;
constexpr int kPrivacyButton = 131;
constexpr int kTermsButton = 132;
constexpr int kUpdateButton = 133;
constexpr int kOptionsButton = 134;
constexpr int kHistoryButton = 135;
constexpr int kHistoryView = 140;

}  // namespace lumivo::page_ids
