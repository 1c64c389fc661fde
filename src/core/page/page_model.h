#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/i18n/translation.h"
#include "core/policy/effective_policies.h"
#include "core/services/app_settings.h"

namespace lumivo {

// What a control that an organisation's policy decides says about itself, to the eye in a small
// line under its label and to screen readers as its description. Shown through tr().
inline constexpr std::string_view kManagedNoteText = translatable("Managed by your organization");

// How one of the page's controls stands under the organisation's policies.
struct ManagedControl {
    bool locked = false;
    std::string note;  // empty where the organisation has no say

    bool operator==(const ManagedControl&) const = default;
};

// What the page reads from the rest of the program at one moment.
struct PageInputs {
    std::string status;            // the session's status line
    std::string powerLine;         // the power source, as the system names it
    std::string taskLine;          // the task timer's line
    bool updateAvailable = false;  // the update check found a newer release
    bool soundPlaying = false;     // the task timer's sound plays (a test or the timer's end)
};

// What the page shows: its lines, its power button, and which controls the organisation locks,
// narrows or bounds. The window only lays this out and paints it.
struct PageModel {
    std::string status;     // the status line as a person reads it
    bool on = false;        // the status says a session runs: the button turns it off
    std::string powerLine;  // and whether sessions let the display sleep
    std::string taskLine;
    ManagedControl nudge;
    ManagedControl autoOff;
    ManagedControl startWithWindows;
    bool startWithWindowsValue = false;  // the organisation's choice where it decides
    bool batteryAutoOff = false;
    bool batteryPercentEnabled = false;  // only while battery auto-off is on
    // The task timer panel's sound controls.
    bool timerSound = false;
    std::string soundFile;           // the task timer's own sound; blank for the beep
    bool clearSoundEnabled = false;  // there is a sound file to forget
    bool testSoundEnabled = false;   // there is a sound to play: the beep or the file
    std::string testSoundLabel;      // STOP while the sound plays, TEST otherwise
    bool updateOffered = false;      // the footer's UPDATE, unless the organisation updates

    bool operator==(const PageModel&) const = default;
};

PageModel pageModelOf(const PageInputs& inputs, const AppSettings& settings,
                      const EffectivePolicies& policies);

}  // namespace lumivo
