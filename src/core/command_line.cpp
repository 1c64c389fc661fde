#include "core/command_line.h"

namespace lumivo {

namespace {

bool needsQuotes(std::string_view argument) {
    return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

}  // namespace

std::string quoteArgument(std::string_view argument) {
    if (!needsQuotes(argument)) return std::string(argument);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only right before a quote: double them there.
        const std::size_t escapes = c == '"' ? backslashes * 2 + 1 : backslashes;
        quoted.append(escapes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote must not be escaped by trailing backslashes.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string commandLine(std::string_view program, const std::vector<std::string>& arguments) {
    const bool quoteProgram =
        program.empty() || program.find_first_of(" \t") != std::string_view::npos;
    std::string line;
    if (quoteProgram) line += '"';
    line += program;
    if (quoteProgram) line += '"';
    for (const std::string& argument : arguments) {
        line += ' ';
        line += quoteArgument(argument);
    }
    return line;
}

}  // namespace lumivo
