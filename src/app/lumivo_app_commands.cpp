// The shell's share of the command line: it carries commands between WM_COPYDATA and the
// executor, which runs them through the same session controller as a click.
#include "app/command_server.h"
#include "app/lumivo_app.h"
#include "app/system_process_watches.h"
#include "core/policy/managed_policies.h"
#include "core/services/settings_service.h"
#include "core/session/command_executor.h"

namespace lumivo {

void LumivoApp::acceptCommands(win32::Dispatcher& dispatcher) {
    _processWatches = std::make_unique<SystemProcessWatches>(dispatcher);
    _commands = std::make_unique<CommandExecutor>(CommandExecutor::Services{
        _sessions, _settings, _policies ? *_policies : ManagedPolicies::none(), _service.clock(),
        *_processWatches, [this] { _showAndFocus(); }, [this] { _quitSoon(); }});
}

void LumivoApp::runAfterStart(const AppCommand& command,
                              std::function<void(const CommandReply&)> onDone) {
    _startCommand = command;
    _onStartCommandDone = std::move(onDone);
}

void LumivoApp::_runStartCommand() {
    if (!_startCommand || !_commands) return;
    const AppCommand command = *std::exchange(_startCommand, std::nullopt);
    const CommandReply reply = _commands->run(command);
    if (_onStartCommandDone) std::exchange(_onStartCommandDone, nullptr)(reply);
}

LRESULT LumivoApp::_answerCommand(WPARAM wp, LPARAM lp) {
    // Not taking commands: the answer DefWindowProc gives, which the sender reads as "no".
    if (!_commands) return FALSE;
    return answerCommandMessage(_window.get(), wp, lp, [this](const AppCommand& command) {
        return _commands->run(command);
    });
}

}  // namespace lumivo
