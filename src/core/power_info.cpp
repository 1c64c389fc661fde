/*
 * Turns raw power status bytes into a PowerInfo, choosing its translated label from the percentage
 * first, then mains, then the charging bit.
 */
#include "power_info.h"

#include "core/i18n/translation.h"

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
    if (batteryLifePercent != kUnknownPercent) info.percent = batteryLifePercent;
    // Other bits may be set as well, so only this one is tested: 9 (8 + 1) counts as charging.
    const bool charging = (batteryFlag & kChargingFlag) != 0;

    if (!info.percent) {
        info.label = info.onAc ? tr("Desktop / no battery") : tr("Battery: n/a");
        return info;
    }
    const std::string percent = std::to_string(*info.percent);
    // Mains goes first, so a battery charging on mains reads "plugged in"; "charging" needs an
    // acLineStatus other than 1.
    if (info.onAc) {
        info.label = fill(tr("AC {percent}% - plugged in"), {{"percent", percent}});
    } else if (charging) {
        info.label = fill(tr("Battery {percent}% - charging"), {{"percent", percent}});
    } else {
        info.label = fill(tr("Battery {percent}%"), {{"percent", percent}});
    }
    return info;
}

PowerInfo unknownPowerInfo() { return PowerInfo{std::nullopt, true, tr("Power: unknown")}; }

}  // namespace lumivo
