// Command-line arguments from anyone, separated by NULs in the input. The parser gives a command
// within its ranges, which its own canonical arguments give again, or an error fit for a
// console. The arguments, quoted into a command line, are split back unchanged by the rules
// the Windows C runtime and CommandLineToArgvW share.
#include <string>
#include <variant>

#include "core/app_command.h"
#include "core/command_line.h"
#include "core/utf8_text.h"
#include "fuzz_contract.h"

using namespace lumivo;

namespace {

// The arguments that say `command` the one way Lumivo documents it.
std::vector<std::string> canonicalArguments(const AppCommand& command) {
    // Minutes of 5 become "05" and 30 stays "30". The caller has checked the ranges first, so no
    // number is negative or longer than two digits.
    const auto twoDigits = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    switch (command.kind) {
        case AppCommandKind::start:
            return {};
        case AppCommandKind::on:
            // Zero means that no minutes were given, so it is written as a bare --on and never as
            // "--on 0".
            if (command.minutes == 0) return {"--on"};
            return {"--on", std::to_string(command.minutes)};
        case AppCommandKind::until:
            return {"--until", twoDigits(command.hour) + ":" + twoDigits(command.minute)};
        case AppCommandKind::whilePid:
            return {"--while-pid", std::to_string(command.processId)};
        case AppCommandKind::off:
            return {"--off"};
        case AppCommandKind::toggle:
            return {"--toggle"};
        case AppCommandKind::status:
            return {"--status"};
        case AppCommandKind::show:
            return {"--show"};
        case AppCommandKind::quit:
            return {"--quit"};
        case AppCommandKind::tray:
            return {"--tray"};
        case AppCommandKind::help:
            return {"--help"};
    }
    // Each kind returns above, so this is reached only by a value outside them. broken() does not
    // return, which is why no result follows.
    fuzz::broken("a command of no known kind");
}

// The reading half of the round trip. A refusal ends the run here, before std::get could throw on
// the error alternative.
AppCommand commandOf(const std::vector<std::string>& arguments) {
    const auto parsed = parseAppCommand(arguments);
    fuzz::require(std::holds_alternative<AppCommand>(parsed), "canonical arguments refused");
    return std::get<AppCommand>(parsed);
}

void requireInRange(const AppCommand& command) {
    // Zero passes beside the range because it stands for no minutes. The checks ignore the kind,
    // so fields a command does not use must hold valid values too.
    fuzz::require(command.minutes == 0 || (command.minutes >= kMinCommandMinutes &&
                                           command.minutes <= kMaxCommandMinutes),
                  "minutes out of range");
    fuzz::require(
        command.hour >= 0 && command.hour <= 23 && command.minute >= 0 && command.minute <= 59,
        "a time of day out of range");
}

// The arguments after the program name, as the Windows C runtime splits a command line.
std::vector<std::string> windowsArguments(std::string_view line) {
    // The program name has its own rule: a quoted one ends at the next quote, and backslashes in
    // it escape nothing. With no blank after an unquoted name, `at` is npos and the result is
    // empty.
    std::size_t at = line.starts_with('"') ? line.find('"', 1) + 1 : line.find_first_of(" \t");
    std::vector<std::string> arguments;
    // Reads line[at] unchecked, so callers must test `at` against the size first.
    const auto blank = [&] { return line[at] == ' ' || line[at] == '\t'; };
    while (true) {
        while (at < line.size() && blank()) ++at;
        if (at >= line.size()) return arguments;
        std::string argument;
        bool quoted = false;
        // An argument begins at any character that is not blank, so a lone pair of quotes gives an
        // empty argument instead of none.
        while (at < line.size() && (quoted || !blank())) {
            // Backslashes matter only before a quote: there each pair gives one. Three and a quote
            // give one backslash and a literal quote; two and a quote give one backslash and open
            // or close quoting.
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
            if (at < line.size() && line[at] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                argument.append(backslashes, '\\');
                // After backslashes nothing more is taken, so the loop tests the end and the blank
                // again before reading on.
                if (backslashes == 0) argument += line[at++];
            }
        }
        arguments.push_back(std::move(argument));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // split() would turn empty input into one empty argument, so the case of no arguments is made
    // here.
    const std::vector<std::string> arguments =
        size == 0 ? std::vector<std::string>{} : fuzz::split(fuzz::textOf(data, size), '\0');

    const auto parsed = parseAppCommand(arguments);
    if (const auto* error = std::get_if<AppCommandError>(&parsed)) {
        fuzz::require(
            isPrintableText(error->message) && error->message.find('\n') == std::string::npos,
            "an error message unfit for a console: " + error->message);
        fuzz::require(error->message.size() < 400, "an error message too long");
    } else {
        const AppCommand& command = std::get<AppCommand>(parsed);
        requireInRange(command);
        fuzz::requireRoundTrip(command, canonicalArguments, commandOf,
                               "canonical arguments give another command");
    }

    // Quoting must hold for refused arguments too, so this runs after either outcome, with a
    // program name without a blank and one with.
    for (const std::string_view program : {"Lumivo.exe", "C:\\Program Files\\Lumivo\\Lumivo.exe"}) {
        fuzz::require(windowsArguments(commandLine(program, arguments)) == arguments,
                      "quoted arguments split back differently");
    }
    return 0;
}
