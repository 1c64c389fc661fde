/*
 * Turns one command into an action on the running copy and a reply made of text and an exit code.
 * The policy check comes first, then a switch on the command's kind; whatever tries to start a
 * session hands the controller's result to _turnOnReply(), which builds on the same _statusReply()
 * that answers the off and status commands. Session state stays with the controller, so nothing is
 * remembered here between commands.
 */
#include "core/session/command_executor.h"

#include "core/date_time.h"
#include "core/i18n/translation.h"
#include "core/policy/command_line_policy.h"
#include "core/policy/managed_policies.h"
#include "core/services/settings_service.h"
#include "core/session/session_controller.h"

namespace lumivo {

namespace {

const SessionOrigin kFromCommandLine{.source = SessionSource::commandLine};

CommandReply refused(const std::string& why) { return {app_exit::kError, why + "\n"}; }

}  // namespace

CommandReply CommandExecutor::run(const AppCommand& command) {
    // Checked on each call and before the switch, so a command the policy forbids has no effect at
    // all.
    if (!commandAllowedByPolicy(command, _s.policies.effective())) {
        return {app_exit::kError, tr(kCommandLineDisabledText)};
    }
    switch (command.kind) {
        case AppCommandKind::start:
        case AppCommandKind::show:
            _s.showWindow();
            return {};
        case AppCommandKind::tray:
            return {};
        case AppCommandKind::on:
            return _turnOnReply(_s.sessions.turnOn(command.minutes, kFromCommandLine));
        case AppCommandKind::until:
            return _turnOnUntil(command.hour, command.minute);
        case AppCommandKind::whilePid:
            return _turnOnWhileProcessRuns(command.processId);
        case AppCommandKind::off:
            _s.sessions.turnOff();
            return _statusReply(false);
        case AppCommandKind::toggle: {
            // Read before toggling: toggle() gives false both when it ended a session and when it
            // could not start one, and only the second is an error.
            const bool wasOn = _s.sessions.isOn();
            const bool on = _s.sessions.toggle(_s.settings.settings.timedMinutes, kFromCommandLine);
            // A session the engine would not start is a failed command, as for --on.
            return wasOn ? _statusReply(false) : _turnOnReply(on);
        }
        case AppCommandKind::status:
            return _statusReply(true);
        case AppCommandKind::quit:
            _s.quitSoon();
            return {};
        case AppCommandKind::help:
            return {app_exit::kDone, appCommandUsage()};
    }
    // Reached only when `kind` holds a value that no case lists.
    return refused(tr("Lumivo does not know that command."));
}

CommandReply CommandExecutor::_turnOnUntil(int hour, int minute) {
    const auto deadline = nextLocalTimeOfDay(_s.clock.now(), hour, minute);
    // Returns before the controller is touched, so a running session goes on unchanged.
    if (!deadline) return refused(tr("Lumivo cannot tell when that time comes on this PC."));
    return _turnOnReply(_s.sessions.turnOnUntil(*deadline, kFromCommandLine));
}

CommandReply CommandExecutor::_turnOnWhileProcessRuns(std::uint32_t processId) {
    // The callback captures the controller rather than this executor, because the watch goes on to
    // live with the session.
    auto watch = _s.processes.watch(processId, [&sessions = _s.sessions] {
        sessions.turnOff({.status = "OFF - process ended"});
    });
    // Watched first: a bad id leaves a running session alone.
    if (const auto* problem = std::get_if<std::string>(&watch)) return refused(*problem);
    const SessionOrigin origin{
        .source = SessionSource::commandLine,
        .reason = fill(tr("while PID {pid} runs"), {{"pid", std::to_string(processId)}})};
    // The string alternative has already returned, so std::get finds the watch here; moving it
    // hands ownership over, and the watch then ends with its session.
    return _turnOnReply(_s.sessions.turnOnWith(
        origin, std::move(std::get<std::unique_ptr<SessionAttachment>>(watch))));
}

CommandReply CommandExecutor::_turnOnReply(bool on) const {
    // A session the engine would not start (an organisation's policy) is a failed command; the
    // status line says why.
    CommandReply reply = _statusReply(false);
    // _statusReply(false) reports kDone even while off, so the failure has to be set here.
    if (!on) reply.exitCode = app_exit::kError;
    return reply;
}

// With `withOffCode`, being off is itself the answer and gives kOff; without it, a command that
// has just turned the session off still ends with kDone.
CommandReply CommandExecutor::_statusReply(bool withOffCode) const {
    // While off, the controller holds the line that says how the last session ended.
    const bool on = _s.sessions.isOn();
    const std::string line = on ? _s.sessions.engine().buildStatus() : _s.sessions.statusLine();
    return {withOffCode && !on ? app_exit::kOff : app_exit::kDone, line + "\n"};
}

}  // namespace lumivo
