#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumivo {

// One argument as the Windows command-line parsers (CommandLineToArgvW, the C runtime) read it
// back unchanged: left alone when it needs no quotes, otherwise in double quotes with embedded
// quotes and the backslashes before them escaped.
std::string quoteArgument(std::string_view argument);

// The command line that starts `program` with `arguments`. The program name follows its own,
// simpler rule: quoted when it holds white space, never escaped (a path holds no quotes).
std::string commandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace lumivo
