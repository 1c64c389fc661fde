#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "core/app_command.h"

namespace lumivo {

class ConsoleOutput;

// What a start of Lumivo.exe does with its command line before it may become the running copy.
class CommandStart {
public:
    CommandStart(std::vector<std::string> arguments, ConsoleOutput& console);

    // The exit code when this start ends here: a bad command line or --help; --status or --quit
    // with no copy running; a command that a running copy took; a process to watch that cannot
    // be watched. None when this process is now the one running copy (it then holds the
    // single-instance claim) and is to apply command() once it has started.
    std::optional<int> finishWithoutRunning();

    const AppCommand& command() const { return _command; }

private:
    int _handOnToRunningCopy();

    std::vector<std::string> _arguments;
    ConsoleOutput& _console;
    AppCommand _command;
    std::optional<SingleInstance> _instance;  // held while the program runs
};

}  // namespace lumivo
