#pragma once

#include "core/ports/run_value.h"
#include "core/services/sound_service.h"
#include "support/shared_history.h"
#include "ui/page/page_ports.h"
#include "win32/startup_service.h"
#include "win32/system_power_scheme.h"
#include "win32/win32_awake.h"

namespace lumivo::testing {

// The user's Run key for the running executable, as the program writes it.
inline RunValue& systemRunValue() {
    static win32::StartupService runValue;
    return runValue;
}

// The history, the Run value and the power line the program itself gives its page, and the
// test's own sound player, if any.
inline PagePorts systemPagePorts(SoundService* sound = nullptr,
                                 RunValue& runValue = systemRunValue()) {
    return {sharedHistory(), runValue, sound, [] { return win32::getPowerInfo().label; },
            win32::hasModernStandby};
}

}  // namespace lumivo::testing
