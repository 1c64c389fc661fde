/*
 * Turns the raw power status bytes into a PowerInfo with a ready-made label.
 */
#include "power_info.h"

namespace lumivo {

namespace {
constexpr std::uint8_t kOnMains = 1;
constexpr std::uint8_t kChargingFlag = 8;
constexpr std::uint8_t kUnknownPercent = 255;
}  // namespace

PowerInfo powerInfoFromStatus(std::uint8_t acLineStatus, std::uint8_t batteryFlag,
                              std::uint8_t batteryLifePercent) {
    PowerInfo info;
    info.onAc = acLineStatus == kOnMains;
    // 255 leaves percent empty, so it never shows up as a charge level.
    if (batteryLifePercent != kUnknownPercent) info.percent = batteryLifePercent;
    const bool charging = (batteryFlag & kChargingFlag) != 0;

    // Without a percentage the label depends on mains power alone and the charging flag is not
    // used.
    if (!info.percent) {
        info.label = info.onAc ? "Desktop / no battery" : "Battery: n/a";
        return info;
    }
    // For example, line status 1 with 80 percent gives "AC 80% - plugged in".
    info.label = (info.onAc ? "AC " : "Battery ") + std::to_string(*info.percent) + "%";
    if (charging && !info.onAc) {
        info.label += " - charging";
    } else if (info.onAc) {
        info.label += " - plugged in";
    }
    return info;
}

PowerInfo unknownPowerInfo() { return PowerInfo{std::nullopt, true, "Power: unknown"}; }

}  // namespace lumivo
