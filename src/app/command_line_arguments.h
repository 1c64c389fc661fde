#pragma once

#include <string>
#include <vector>

namespace lumivo {

// This process's arguments after the program name, as Windows splits the command line, in UTF-8.
std::vector<std::string> commandLineArguments();

}  // namespace lumivo
