#pragma once

#include "core/ports/power_scheme.h"

namespace lumivo::win32 {

// The user's power plans through powrprof: the lid-close action on mains power of the button
// settings, as Control Panel's "Choose what closing the lid does" and powercfg's
// SUB_BUTTONS LIDACTION show it.
class SystemPowerScheme final : public PowerScheme {
public:
    std::optional<LidAction> activeLidAction() override;
    bool writeLidAction(const LidAction& action) override;
};

// Whether the PC sleeps in Modern Standby (S0 low-power idle) instead of classic sleep; false
// when Windows cannot tell.
bool hasModernStandby();

}  // namespace lumivo::win32
