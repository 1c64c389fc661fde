// The shell's share of the command line: each command runs through the path the tray menu and
// the window use, so the history, the page and the tray see it as they see a click.
#include <chrono>
#include <variant>

#include "app/command_server.h"
#include "app/lumivo_app.h"
#include "app/process_end_watch.h"
#include "core/date_time.h"
#include "core/policy/command_line_policy.h"
#include "core/policy/managed_policies.h"
#include "core/services/analytics_service.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "ui/home_page.h"

namespace lumivo {

namespace {

const SessionOrigin kFromCommandLine{.source = SessionSource::commandLine};

CommandReply refused(const std::string& why) { return {app_exit::kError, why + "\n"}; }

}  // namespace

void LumivoApp::acceptCommands(win32::Dispatcher& dispatcher) { _dispatcher = &dispatcher; }

void LumivoApp::runAfterStart(const AppCommand& command, win32::UniqueHandle watchedProcess,
                              std::function<void(const CommandReply&)> onDone) {
    _startCommand = command;
    _startWatchedProcess = std::move(watchedProcess);
    _onStartCommandDone = std::move(onDone);
}

void LumivoApp::_runStartCommand() {
    if (!_startCommand) return;
    const AppCommand command = *std::exchange(_startCommand, std::nullopt);
    const CommandReply reply = _runCommand(command, std::move(_startWatchedProcess));
    if (_onStartCommandDone) std::exchange(_onStartCommandDone, nullptr)(reply);
}

LRESULT LumivoApp::_answerCommand(WPARAM wp, LPARAM lp) {
    // Not taking commands: the answer DefWindowProc gives, which the sender reads as "no".
    if (!_dispatcher) return FALSE;
    return answerCommandMessage(_window.get(), wp, lp,
                                [this](const AppCommand& command) { return runCommand(command); });
}

CommandReply LumivoApp::runCommand(const AppCommand& command) { return _runCommand(command, {}); }

CommandReply LumivoApp::_runCommand(const AppCommand& command, win32::UniqueHandle watchedProcess) {
    // The policies this copy holds now, which follow every refresh Windows announces.
    const ManagedPolicies& policies = _policies ? *_policies : ManagedPolicies::none();
    if (!commandAllowedByPolicy(command, policies.effective())) {
        return {app_exit::kError, kCommandLineDisabledText};
    }
    switch (command.kind) {
        case AppCommandKind::start:
        case AppCommandKind::show:
            _showAndFocus();
            return {};
        case AppCommandKind::tray:
            return {};
        case AppCommandKind::on:
            _turnOnPreset(command.minutes, kFromCommandLine);
            return _turnOnReply();
        case AppCommandKind::until:
            return _turnOnUntil(command.hour, command.minute);
        case AppCommandKind::whilePid:
            return _turnOnWhileProcessRuns(command.processId, std::move(watchedProcess));
        case AppCommandKind::off:
            if (_service.isOn()) _service.turnOff();
            _rebuildPage();
            return _statusReply(false);
        case AppCommandKind::toggle: {
            const bool turningOn = !_service.isOn();
            _toggleLumivo(_settings.settings.timedMinutes, kFromCommandLine);
            return turningOn ? _turnOnReply() : _statusReply(false);
        }
        case AppCommandKind::status:
            return _statusReply(true);
        case AppCommandKind::quit:
            // Posted: the window must not go while the sender still waits for its answer.
            _quitSoon();
            return {};
        case AppCommandKind::help:
            return {app_exit::kDone, appCommandUsage()};
    }
    return refused("Lumivo does not know that command.");
}

CommandReply LumivoApp::_turnOnUntil(int hour, int minute) {
    const auto deadline = nextLocalTimeOfDay(std::chrono::system_clock::now(), hour, minute);
    if (!deadline) return refused("Lumivo cannot tell when that time comes on this PC.");
    if (_service.isOn()) _service.turnOff();
    _service.turnOnUntil(*deadline, kFromCommandLine);
    if (_service.isOn()) AnalyticsService::instance().sessionStarted(_service.origin().source);
    _rebuildPage();
    return _turnOnReply();
}

CommandReply LumivoApp::_turnOnWhileProcessRuns(std::uint32_t processId,
                                                win32::UniqueHandle process) {
    if (!_dispatcher) return refused("Lumivo cannot watch processes here.");
    if (!process) {
        auto opened = ProcessEndWatch::open(processId);
        if (const auto* problem = std::get_if<std::string>(&opened)) return refused(*problem);
        process = std::move(std::get<win32::UniqueHandle>(opened));
    }
    // Opened first: a bad id leaves a running session alone. A process that has ended since a
    // first start checked it ends its session as soon as the watch starts.
    if (_service.isOn()) _service.turnOff();
    _service.turnOn(0, SessionOrigin{.source = SessionSource::commandLine,
                                     .reason = "while PID " + std::to_string(processId) + " runs"});
    _service.attachToSession(
        std::make_unique<ProcessEndWatch>(std::move(process), *_dispatcher, [this] {
            _service.turnOff({.status = "OFF - process ended"});
            _rebuildPage();
        }));
    if (_service.isOn()) AnalyticsService::instance().sessionStarted(_service.origin().source);
    _rebuildPage();
    return _turnOnReply();
}

CommandReply LumivoApp::_turnOnReply() const {
    // A session the engine would not start (an organisation's policy) is a failed command; the
    // status line says why.
    CommandReply reply = _statusReply(false);
    if (!_service.isOn()) reply.exitCode = app_exit::kError;
    return reply;
}

CommandReply LumivoApp::_statusReply(bool withOffCode) const {
    // While off, the page holds the line that says how the last session ended.
    const std::string line =
        _service.isOn() ? _service.buildStatus() : (_page ? _page->status() : std::string("OFF"));
    const bool off = withOffCode && !_service.isOn();
    return {off ? app_exit::kOff : app_exit::kDone, line + "\n"};
}

}  // namespace lumivo
