// Start-up: one instance per session, services in their fixed order, then the window and the
// message loop.
#include <windows.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line_arguments.h"
#include "app/command_start.h"
#include "app/console_output.h"
#include "app/crash_report_child.h"
#include "app/hotkey.h"
#include "app/http_child.h"
#include "app/lumivo_app.h"
#include "app/system_services.h"
#include "core/http/child_http_client.h"
#include "core/i18n/language_choice.h"
#include "core/i18n/language_in_use.h"
#include "core/i18n/locale_formats.h"
#include "core/i18n/translation.h"
#include "core/policy/managed_policies.h"
#include "core/rules/automatic_sessions.h"
#include "core/services/analytics_service.h"
#include "core/services/crash_report_delivery.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/session/lid_action_file.h"
#include "core/session/lid_action_hold.h"
#include "core/session/session_controller.h"
#include "win32/common_controls_look.h"
#include "win32/dispatcher.h"
#include "win32/executable_path.h"
#include "win32/policy_registry.h"
#include "win32/sentry_bootstrap.h"
#include "win32/startup_service.h"
#include "win32/system_power_scheme.h"
#include "win32/system_rule_sensors.h"
#include "win32/ui_languages.h"
#include "win32/unhandled_error.h"
#include "win32/wide_text.h"
#include "win32/win32_awake.h"
#include "win32/windows_locale_formats.h"

namespace {

void showStartupError(const std::wstring& what, const std::exception& error) {
    const std::wstring text = what + L"\n\n" + lumivo::win32::widen(error.what());
    const lumivo::win32::CommonControlsLook look;
    MessageBoxW(nullptr, text.c_str(), L"Lumivo", MB_OK | MB_ICONERROR);
}

// An ignored policy value: the debugger output always hears of it, crash reporting when it is on.
void reportPolicyProblem(const std::string& problem) {
    OutputDebugStringW((L"Lumivo: " + lumivo::win32::widen(problem) + L"\n").c_str());
    lumivo::captureError(std::make_exception_ptr(lumivo::InvalidPolicyValue(problem)));
}

int runLumivo() {
    const std::vector<std::string> arguments = lumivo::commandLineArguments();
    // A child of the running copy that takes the network off its hands: none of the program
    // starts.
    if (arguments == std::vector<std::string>{lumivo::ChildHttpClient::kHttpChildSwitch}) {
        return lumivo::runHttpChild();
    }
    if (arguments == std::vector<std::string>{lumivo::kSendCrashReportSwitch}) {
        return lumivo::runCrashReportChild();
    }
    lumivo::ConsoleOutput console;
    // A start that only passes a command on speaks before the settings are loaded, in the
    // language they name all the same.
    const std::vector<std::string> windowsLanguages = lumivo::win32::preferredUiLanguages();
    lumivo::useLanguage(
        lumivo::chosenLanguage(lumivo::SettingsService::storedLanguage(), windowsLanguages));
    // Read first: a start that is to be the running copy decides itself whether the organisation
    // lets its command run. Ignored values are reported once crash reporting is set up.
    lumivo::ManagedPolicies policies([] { return lumivo::win32::readPolicyRegistry(); });
    lumivo::CommandStart start(arguments, console, policies);
    if (const auto exitCode = start.finishWithoutRunning()) return *exitCode;
    const lumivo::AppCommand& command = start.command();

    lumivo::win32::Dispatcher dispatcher;
    // Errors that escape a posted task or a timer go where every unhandled error goes.
    dispatcher.onTaskError = lumivo::win32::reportUnhandledError;
    lumivo::unregisterAllHotkeys();

    lumivo::SettingsService settings;
    try {
        settings.load();
    } catch (const std::exception& error) {
        showStartupError(lumivo::win32::widen(
                             lumivo::tr("Lumivo cannot start: its data folder is not available.")),
                         error);
        return 1;
    }
    // First to hear of a changed setting: whoever listens after it speaks the new language.
    lumivo::LanguageInUse language(settings, windowsLanguages);
    const auto followLocale = [] {
        lumivo::useLocaleFormats(lumivo::win32::windowsLocaleFormats(lumivo::languageInUse().code));
    };
    followLocale();
    // Before anything else: a lid action that a run ended without putting back goes back now.
    lumivo::win32::SystemPowerScheme powerScheme;
    const lumivo::LidActionFile lidActionFile(lumivo::SettingsService::appDataDir() /
                                              lumivo::LidActionFile::kFileName);
    const std::optional<std::string> leftLidAction =
        lumivo::restoreLeftLidAction(lidActionFile, powerScheme);
    if (leftLidAction)
        OutputDebugStringW((L"Lumivo: " + lumivo::win32::widen(*leftLidAction) + L"\n").c_str());
    lumivo::SystemClock clock;
    lumivo::AnalyticsService history(clock);
    history.load();

    // Crash reporting is for the organisation to turn off.
    lumivo::CrashReportingSwitch crashReporting(lumivo::builtInSentryDsn(),
                                                lumivo::win32::executablePath());
    const auto allowCrashReporting = [&] {
        crashReporting.allow(!policies.effective().crashReportingDisabled());
    };
    allowCrashReporting();
    policies.reportProblemsTo(reportPolicyProblem);

    lumivo::win32::Win32Awake awake;
    lumivo::LumivoService service(settings, clock, dispatcher, awake, policies);
    lumivo::SessionController sessions(service, history);
    // The record stays in memory and is written with the next session.
    const lumivo::Connection reportHistoryFailures = sessions.historyWriteFailed.connect(
        [](const std::string& error) { OutputDebugStringA(error.c_str()); });
    lumivo::LidActionHold lidAction(
        settings, policies, sessions,
        {powerScheme, lidActionFile, [&awake] { return awake.getPowerInfo().onAc; }});
    lumivo::win32::SystemRuleSensors ruleSensors;
    lumivo::AutomaticSessions rules(settings, sessions, dispatcher, clock, ruleSensors, policies);

    lumivo::SystemServices system(dispatcher, lumivo::win32::executablePath());
    lumivo::win32::StartupService runValue;
    const lumivo::PagePorts pagePorts{history, runValue, &system.sound(),
                                      [] { return lumivo::win32::getPowerInfo().label; },
                                      lumivo::win32::hasModernStandby};
    lumivo::LumivoApp app(settings, sessions, service, dispatcher, pagePorts, &system.updates(),
                          &policies);
    app.onRuleInputsChanged = [&rules] { rules.evaluateNow(); };
    app.onPoliciesChanged = [&] {
        allowCrashReporting();
        rules.evaluateNow();
        lidAction.update();
    };
    app.keepLidActionWith(lidAction);
    const lumivo::Connection speakingAnew = language.changed.connect([&app, followLocale] {
        followLocale();
        app.onLanguageChanged();
    });
    if (leftLidAction) app.showNotice(lumivo::win32::widen(*leftLidAction));
    // Once the loop runs, so that a rule that holds at start-up shows on the page, and after the
    // start command: a rule's session started first would be ended or replaced by it.
    app.onStarted = [&rules] { rules.evaluateNow(); };
    app.acceptCommands(dispatcher);
    app.waitForWork = [&dispatcher] { dispatcher.waitForWork(); };
    // The starting shell hears the answer, and is then let go: it must not wait for the
    // program to end.
    app.runAfterStart(command, start.takeWatchedProcess(),
                      [&console](const lumivo::CommandReply& reply) {
                          if (reply.exitCode == lumivo::app_exit::kError) {
                              console.printError(reply.text);
                          } else {
                              console.printOut(reply.text);
                          }
                          console.release();
                      });
    const bool visible = command.kind != lumivo::AppCommandKind::tray;
    return app.run(visible);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        return runLumivo();
    } catch (const std::exception& error) {
        showStartupError(lumivo::win32::widen(lumivo::tr("Lumivo could not start.")), error);
        return 1;
    }
}
