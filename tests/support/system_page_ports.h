#pragma once

#include "core/services/analytics_service.h"
#include "core/services/sound_service.h"
#include "ui/page/page_ports.h"
#include "win32/win32_awake.h"

namespace lumivo::testing {

// The history and the power line the program itself gives its page, and the sound service a
// test installed, if any.
inline PagePorts systemPagePorts() {
    return {AnalyticsService::instance(), SoundService::installed(),
            [] { return win32::getPowerInfo().label; }};
}

}  // namespace lumivo::testing
