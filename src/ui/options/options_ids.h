#pragma once

// Control ids inside the Options dialog, so that tests and accessibility tools can find them.
// Clear of the dialog's own action ids (1, 2, ...).
namespace lumivo::options_ids {

constexpr int kKeepAwakeChoice = 200;
constexpr int kPauseChoice = 201;
constexpr int kTurnOffChoice = 202;
constexpr int kNudgeOnlyWhenIdleToggle = 210;
constexpr int kStartHiddenToggle = 211;
constexpr int kHiddenRemindersToggle = 212;
constexpr int kKeepDisplayOnToggle = 213;
constexpr int kChangeNoticeToggle = 214;
constexpr int kLidWindowsChoice = 220;
constexpr int kLidEndChoice = 221;
constexpr int kLidKeepRunningChoice = 222;
// Windows default, then each language in the catalog's order.
constexpr int kFirstLanguageChoice = 230;
constexpr int kRulesAction = 1;
constexpr int kLanguageAction = 2;
constexpr int kCloseAction = 3;

}  // namespace lumivo::options_ids
