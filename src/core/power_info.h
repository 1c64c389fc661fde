#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumivo {

struct PowerInfo {
    std::optional<int> percent;  // none when Windows reports 255 or the status call failed
    bool onAc = true;
    std::string label;
};

// The three leading bytes of SYSTEM_POWER_STATUS: ACLineStatus, BatteryFlag, BatteryLifePercent.
PowerInfo powerInfoFromStatus(std::uint8_t acLineStatus, std::uint8_t batteryFlag,
                              std::uint8_t batteryLifePercent);

// What a failed status call yields: treated as mains power, so no battery rule fires.
PowerInfo unknownPowerInfo();

}  // namespace lumivo
