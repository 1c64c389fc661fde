#include "win32/system_rule_sensors.h"

#include <windows.h>

#include <stdexcept>

#include "win32/network_counters.h"
#include "win32/process_names.h"

namespace lumivo::win32 {

namespace {

std::uint64_t ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::optional<CpuTimes> processorTimes() {
    FILETIME idle{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    // The kernel time includes the idle time.
    return CpuTimes{ticks(idle), ticks(kernel) + ticks(user)};
}

}  // namespace

std::vector<std::string> SystemRuleSensors::runningProcessNames() {
    return win32::runningProcessNames();
}

ActivityCounters SystemRuleSensors::activityCounters() {
    return {std::chrono::milliseconds(GetTickCount64()), networkInterfaceOctets(),
            processorTimes()};
}

bool SystemRuleSensors::onAcPower() {
    constexpr BYTE kOnBattery = 0;
    SYSTEM_POWER_STATUS status{};
    // Only a PC that says it runs on battery is on battery: an unknown line status (255, as
    // many desktops report) must not keep every rule quiet.
    return !GetSystemPowerStatus(&status) || status.ACLineStatus != kOnBattery;
}

}  // namespace lumivo::win32
