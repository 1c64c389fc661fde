// Start-up: one instance per session, services in their fixed order, then the window and the
// message loop.
#include <windows.h>

#include <exception>
#include <string>

#include "app/hotkey.h"
#include "app/lumivo_app.h"
#include "app/single_instance.h"
#include "app/system_services.h"
#include "core/rules/automatic_sessions.h"
#include "core/services/analytics_service.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "win32/dispatcher.h"
#include "win32/sentry_bootstrap.h"
#include "win32/system_rule_sensors.h"
#include "win32/unhandled_error.h"
#include "win32/wide_text.h"
#include "win32/win32_awake.h"

namespace {

void showStartupError(const std::wstring& what, const std::exception& error) {
    const std::wstring text = what + L"\n\n" + lumivo::win32::widen(error.what());
    MessageBoxW(nullptr, text.c_str(), L"Lumivo", MB_OK | MB_ICONERROR);
}

void recordEndedSession() {
    try {
        lumivo::AnalyticsService::instance().sessionEnded();
    } catch (const std::exception& error) {
        // The record stays in memory and is written with the next session.
        OutputDebugStringA(error.what());
    }
}

int runLumivo() {
    const lumivo::SingleInstance instance;
    if (!instance.isFirst()) {
        lumivo::showRunningInstance(lumivo::LumivoApp::kWindowClassName);
        return 0;
    }

    lumivo::win32::Dispatcher dispatcher;
    // Errors that escape a posted task or a timer go where every unhandled error goes.
    dispatcher.onTaskError = lumivo::win32::reportUnhandledError;
    lumivo::unregisterAllHotkeys();

    lumivo::SettingsService settings;
    try {
        settings.load();
    } catch (const std::exception& error) {
        showStartupError(L"Lumivo cannot start: its data folder is not available.", error);
        return 1;
    }
    lumivo::AnalyticsService::instance().load();

    lumivo::SystemClock clock;
    lumivo::win32::Win32Awake awake;
    lumivo::LumivoService service(settings, clock, dispatcher, awake);
    lumivo::win32::SystemRuleSensors ruleSensors;
    lumivo::AutomaticSessions rules(settings, service, dispatcher, clock, ruleSensors);
    rules.onSessionStarted = [](const lumivo::SessionOrigin&) {
        lumivo::AnalyticsService::instance().sessionStarted();
    };
    service.onSessionEnded = [&rules] {
        recordEndedSession();
        rules.sessionEnded();
    };

    const lumivo::SystemServices system(dispatcher);
    lumivo::LumivoApp app(settings, service, dispatcher, &system.updates());
    app.onClockChangeOrWake = [&rules] { rules.evaluateNow(); };
    // Once the loop runs, so that a rule that holds at start-up shows on the page.
    dispatcher.post([&rules] { rules.evaluateNow(); });
    return lumivo::bootstrapSentry([&app] { return app.run(); });
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        return runLumivo();
    } catch (const std::exception& error) {
        showStartupError(L"Lumivo could not start.", error);
        return 1;
    }
}
