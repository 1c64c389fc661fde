#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lumivo::win32 {

// The standard input and output of a child of the program, which its parent connected to pipes.

// The next line of the standard input, without its line break; what came before the end of the
// input when no line break follows. None once `limit` bytes came without a line break.
std::optional<std::string> readInputLine(std::size_t limit);
// The rest of the standard input, up to `limit` bytes; none when there is more.
std::optional<std::string> readInputToEnd(std::size_t limit);
// Writes `line` and a line feed to the standard output at once; false when nobody listens.
bool writeOutputLine(std::string line);
// From now on the process ends as soon as its standard input closes: the parent that holds the
// other end has gone without ending it. Whatever else arrives on the input is dropped.
void endWhenInputCloses();

}  // namespace lumivo::win32
