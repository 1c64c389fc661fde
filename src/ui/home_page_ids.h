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
constexpr int kQuitButton = 130;
constexpr int kPrivacyButton = 131;
constexpr int kTermsButton = 132;

}  // namespace lumivo::page_ids
