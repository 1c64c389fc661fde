#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lumivo {

// What one start of Lumivo.exe asks for: `Lumivo.exe [command]`.
enum class AppCommandKind {
    start,     // no command: start, or show the running copy
    on,        // `--on [MINUTES]`
    until,     // `--until HH:MM`
    whilePid,  // `--while-pid PID`
    off,
    toggle,
    status,
    show,
    quit,
    tray,
    help,
};

struct AppCommand {
    AppCommandKind kind = AppCommandKind::start;
    std::int64_t minutes = 0;     // on: 0 = until turned off
    int hour = 0;                 // until, local 24-hour time
    int minute = 0;               // until
    std::uint32_t processId = 0;  // whilePid

    bool operator==(const AppCommand&) const = default;
};

// One line naming what is wrong with the command line, without the usage.
struct AppCommandError {
    std::string message;

    bool operator==(const AppCommandError&) const = default;
};

// What the running copy answers: the process exit code and the text to print (may be empty).
struct CommandReply {
    int exitCode = 0;
    std::string text;
};

// Exit codes of Lumivo.exe with a command.
namespace app_exit {
constexpr int kDone = 0;
constexpr int kOff = 1;         // --status: no session runs
constexpr int kError = 2;       // a bad command line, or a command the running copy refused
constexpr int kNotRunning = 3;  // --status: no copy runs
}  // namespace app_exit

constexpr std::int64_t kMinCommandMinutes = 1;
constexpr std::int64_t kMaxCommandMinutes = 100000;

// Reads the arguments after the program name. Long options are GNU-style ("--on 30" or
// "--on=30") and case-insensitive; "/?" is "--help". One command at a time: anything more is an
// error. Parts of the arguments that an error message shows are cut short and stripped of control
// characters, since they may come from another process and go to a console.
std::variant<AppCommand, AppCommandError> parseAppCommand(
    const std::vector<std::string>& arguments);

// The usage text, several lines, each ending in "\n".
std::string appCommandUsage();

// An error as the user sees it: the line naming the problem, then the usage.
std::string appCommandErrorText(const AppCommandError& error);

}  // namespace lumivo
