#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "core/app_command.h"
#include "win32/unique_handle.h"

namespace lumivo {

class ConsoleOutput;
class ManagedPolicies;

// What a start of Lumivo.exe does with its command line before it may become the running copy.
class CommandStart {
public:
    // `policies` (which must outlive this) decide whether the command may run when no copy runs
    // to decide it; a running copy goes by the policies it holds.
    CommandStart(std::vector<std::string> arguments, ConsoleOutput& console,
                 const ManagedPolicies& policies);

    // The exit code when this start ends here: a bad command line or --help; --status or --quit
    // with no copy running; a command that a running copy took; a command the organisation's
    // policies refuse; a process to watch that cannot be watched. None when this process is now the
    // one running copy (it then holds the single-instance claim) and is to apply command() once it
    // has started.
    std::optional<int> finishWithoutRunning();

    const AppCommand& command() const { return _command; }
    // For --while-pid: the process as it was checked, held open since (see LumivoApp).
    win32::UniqueHandle takeWatchedProcess() { return std::move(_watchedProcess); }

private:
    int _handOnToRunningCopy();
    // --status or --quit with no copy to ask.
    int _finishNotRunning();
    // The exit code when the policies refuse the command, after saying so.
    std::optional<int> _refusedByPolicy();

    std::vector<std::string> _arguments;
    ConsoleOutput& _console;
    const ManagedPolicies& _policies;
    AppCommand _command;
    std::optional<SingleInstance> _instance;  // held while the program runs
    win32::UniqueHandle _watchedProcess;
};

}  // namespace lumivo
