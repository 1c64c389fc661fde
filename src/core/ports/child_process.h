#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumivo {

// A program running beside this one, with its standard streams connected to us by pipes.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    virtual std::uint32_t id() const = 0;
    // Writes `line` and a line feed to its standard input; nothing is held back, so the process
    // can read the line at once. Throws when its input is closed (the process has ended).
    virtual void writeLine(std::string_view line) = 0;
    // No more output lines reach onOutputLine from now on; the exit is still reported.
    virtual void stopReading() = 0;
    // Ends the process itself, not the processes it started. Throws when Windows refuses (the
    // process has already ended, for example).
    virtual void kill() = 0;
};

// What a child process reports. Every call arrives on the UI loop, never from inside
// ChildProcessLauncher::start().
struct ChildProcessEvents {
    // Each line of its standard output as written (UTF-8 for our players), without the line
    // break (LF, CR LF or CR). May be empty: the output is then read and dropped.
    std::function<void(std::string_view line)> onOutputLine;
    // Once, when the process has ended, after every line it wrote before that.
    std::function<void(std::uint32_t exitCode)> onExit;
};

// Starts child processes whose output and exit reach the UI loop as events.
class ChildProcessLauncher {
public:
    virtual ~ChildProcessLauncher() = default;

    // Starts `program` (UTF-8, a path or a name found by the system's usual search for programs)
    // directly, not through a command shell, without a window, with each of `arguments` reaching
    // it as one argument. Its standard input, output and error are pipes; what it writes to its
    // standard error is read and dropped. The events keep coming after the returned handle has
    // been dropped, until the process has ended. Throws when the process cannot be started.
    virtual std::shared_ptr<ChildProcess> start(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                ChildProcessEvents events) = 0;
};

}  // namespace lumivo
