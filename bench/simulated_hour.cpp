// Lumivo as main.cpp builds it, except that the page's and the engine's timers run on a manual
// clock: one hour of use (sessions switched from the tray, the window hidden and shown, 3,600
// page ticks and a nudge every 5 seconds while on) passes in seconds. It then prints "ready" and
// waits, so that bench/run.sh can read its memory as it would after an hour of real use. With
// --end-hidden the window goes to the tray before "ready", as it spends most of its hours.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>

#include "app/lumivo_app.h"
#include "app/system_services.h"
#include "core/services/analytics_service.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/session/session_controller.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"
#include "support/real_program.h"
#include "win32/dispatcher.h"
#include "win32/message_pump.h"
#include "win32/startup_service.h"
#include "win32/system_power_scheme.h"
#include "win32/win32_awake.h"

namespace {

using namespace std::chrono_literals;
using lumivo::win32::testing::drainMessages;

constexpr auto kSimulated = 1h;
constexpr auto kSwitchEvery = 5min;  // a session on, then off, and so on
constexpr auto kHideEvery = 20min;

void simulateHour(lumivo::LumivoApp& app, lumivo::testing::ManualScheduler& timers) {
    for (auto elapsed = 0s; elapsed < kSimulated; elapsed += 1s) {
        if (elapsed % kSwitchEvery == 0s) app.onTrayMenuItemClick("toggle");
        if (elapsed % kHideEvery == 0s) app.onWindowClose();
        if (elapsed % kHideEvery == 1min) app.onTrayMenuItemClick("show");
        timers.advance(1s);
        drainMessages();
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool endHidden = argc == 2 && std::wcscmp(argv[1], L"--end-hidden") == 0;
    lumivo::win32::Dispatcher dispatcher;
    lumivo::SettingsService settings;
    settings.load();
    settings.settings.intervalSeconds = 5;
    const lumivo::SystemClock systemClock;
    lumivo::AnalyticsService history(systemClock);
    history.load();

    lumivo::testing::ManualClock clock;
    lumivo::testing::ManualScheduler timers(clock);
    lumivo::win32::Win32Awake awake;
    lumivo::LumivoService service(settings, clock, timers, awake);
    lumivo::SessionController sessions(service, history);

    // The exchanges run in Lumivo.exe, as the program runs them, never in a copy of this driver.
    lumivo::SystemServices system(dispatcher, lumivo::testing::lumivoExePath());
    lumivo::win32::StartupService runValue;
    const lumivo::PagePorts pagePorts{history, runValue, &system.sound(),
                                      [] { return lumivo::win32::getPowerInfo().label; },
                                      lumivo::win32::hasModernStandby};
    lumivo::LumivoApp app(settings, sessions, service, timers, pagePorts, &system.updates());
    app.waitForWork = [&dispatcher] { dispatcher.waitForWork(); };
    app.show();
    simulateHour(app, timers);
    if (endHidden) {
        app.onWindowClose();
        drainMessages();
    }

    std::printf("ready\n");
    std::fflush(stdout);
    return app.run(!endHidden);
}
