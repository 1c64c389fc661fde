#pragma once

#include <functional>
#include <string>

namespace lumivo {

class AnalyticsService;
class RunValue;
class SoundService;

// What the page reaches beyond the engine and the settings; each must outlive the page.
struct PagePorts {
    // The finished sessions that the history view sums up.
    AnalyticsService& history;
    // Where "Start with Windows" goes.
    RunValue& runValue;
    // Plays, tests and imports the task timer's sound; none in tests of other parts, whose page
    // must then never be asked for a sound.
    SoundService* sound = nullptr;
    // The power source as the page's power line shows it, read as the page is rebuilt.
    std::function<std::string()> powerLine;
    // Whether the PC sleeps in Modern Standby (S0 low-power idle), where Windows may enter
    // standby whatever a program asks; asked as the Options dialog opens, which says so.
    std::function<bool()> modernStandby;
};

}  // namespace lumivo
