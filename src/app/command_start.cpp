#include "app/command_start.h"

#include <chrono>
#include <variant>

#include "app/command_client.h"
#include "app/console_output.h"
#include "app/lumivo_app.h"
#include "app/process_end_watch.h"
#include "core/policy/command_line_policy.h"
#include "core/policy/managed_policies.h"

namespace lumivo {

namespace {

using namespace std::chrono_literals;

// A copy that is still starting gets this long to open its window.
constexpr auto kWindowWait = 20s;
// Only bounds a hang: a running copy answers at once.
constexpr auto kAnswerLimit = 15s;
constexpr auto kQuitLimit = 15s;

constexpr std::string_view kNotRunning = translatable("Lumivo is not running.\n");

}  // namespace

CommandStart::CommandStart(std::vector<std::string> arguments, ConsoleOutput& console,
                           const ManagedPolicies& policies)
    : _arguments(std::move(arguments)), _console(console), _policies(policies) {}

std::optional<int> CommandStart::finishWithoutRunning() {
    const auto parsed = parseAppCommand(_arguments);
    if (const auto* error = std::get_if<AppCommandError>(&parsed)) {
        _console.printError(appCommandErrorText(*error));
        return app_exit::kError;
    }
    _command = std::get<AppCommand>(parsed);
    switch (_command.kind) {
        case AppCommandKind::help:
            _console.printOut(appCommandUsage());
            return app_exit::kDone;
        case AppCommandKind::status:
        case AppCommandKind::quit:
            // Neither may start a copy only to report on it or end it.
            if (!SingleInstance::isRunning()) return _finishNotRunning();
            break;
        default:
            break;
    }

    _instance.emplace();
    if (!_instance->isFirst()) return _handOnToRunningCopy();
    if (_command.kind == AppCommandKind::status || _command.kind == AppCommandKind::quit) {
        // The running copy ended since it was seen: there is nothing left to ask or to end.
        _instance.reset();
        return _finishNotRunning();
    }
    // This start is to be the running copy: refused, it ends before it has changed anything.
    if (const auto refused = _refusedByPolicy()) return refused;

    if (_command.kind == AppCommandKind::whilePid) {
        // Checked before anything starts, so that a bad id changes nothing.
        auto process = ProcessEndWatch::open(_command.processId);
        if (const auto* problem = std::get_if<std::string>(&process)) {
            _console.printError(*problem + "\n");
            return app_exit::kError;
        }
        _watchedProcess = std::move(std::get<win32::UniqueHandle>(process));
    }
    return std::nullopt;
}

int CommandStart::_finishNotRunning() {
    if (const auto refused = _refusedByPolicy()) return *refused;
    _console.printOut(tr(kNotRunning));
    return _command.kind == AppCommandKind::status ? app_exit::kNotRunning : app_exit::kDone;
}

std::optional<int> CommandStart::_refusedByPolicy() {
    if (commandAllowedByPolicy(_command, _policies.effective())) return std::nullopt;
    _console.printError(tr(kCommandLineDisabledText));
    return app_exit::kError;
}

int CommandStart::_handOnToRunningCopy() {
    if (_command.kind == AppCommandKind::start) {
        // As ever: a second start brings the running copy's window to the front.
        showRunningInstance(LumivoApp::kWindowClassName);
        return app_exit::kDone;
    }
    const auto copy = RunningCopy::find(LumivoApp::kWindowClassName, kWindowWait);
    if (!copy) {
        _console.printError(tr("Lumivo is starting or ending and cannot take the command.\n"));
        return app_exit::kError;
    }
    const CommandReply reply = copy->send(_arguments, kAnswerLimit);
    if (reply.exitCode == app_exit::kError) {
        _console.printError(reply.text);
    } else {
        _console.printOut(reply.text);
    }
    if (_command.kind == AppCommandKind::quit && reply.exitCode == app_exit::kDone &&
        !copy->waitForEnd(kQuitLimit)) {
        _console.printError(tr("Lumivo was told to quit but is still running.\n"));
        return app_exit::kError;
    }
    return reply.exitCode;
}

}  // namespace lumivo
