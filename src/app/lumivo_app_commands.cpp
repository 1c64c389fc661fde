// The shell's share of the command line: it carries commands between WM_COPYDATA and the
// executor, which runs them through the same session controller as a click.
#include "app/command_server.h"
#include "app/lumivo_app.h"
#include "app/system_process_watches.h"
#include "core/session/command_executor.h"

namespace lumivo {

void LumivoApp::acceptCommands(win32::Dispatcher& dispatcher) {
    _processWatches->useDispatcher(dispatcher);
}

void LumivoApp::runAfterStart(const AppCommand& command, win32::UniqueHandle watchedProcess,
                              std::function<void(const CommandReply&)> onDone) {
    _startCommand = command;
    _startWatchedProcess = std::move(watchedProcess);
    _onStartCommandDone = std::move(onDone);
}

void LumivoApp::_runStartCommand() {
    if (!_startCommand) return;
    const AppCommand command = *std::exchange(_startCommand, std::nullopt);
    if (_startWatchedProcess) {
        _processWatches->adopt(command.processId, std::move(_startWatchedProcess));
    }
    const CommandReply reply = runCommand(command);
    if (_onStartCommandDone) std::exchange(_onStartCommandDone, nullptr)(reply);
}

// The command's reply says what it did: no notice repeats it.
CommandReply LumivoApp::runCommand(const AppCommand& command) {
    const UserAction asked(*this);
    return _commands->run(command);
}

LRESULT LumivoApp::_answerCommand(WPARAM wp, LPARAM lp) {
    // Not taking commands: the answer DefWindowProc gives, which the sender reads as "no".
    if (!_processWatches->canWatch()) return FALSE;
    return answerCommandMessage(_window.get(), wp, lp,
                                [this](const AppCommand& command) { return runCommand(command); });
}

}  // namespace lumivo
