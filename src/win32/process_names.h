#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumivo::win32 {

// The executable file names of the running processes ("obs64.exe"), read in one call that
// copies the system's process list: no process is opened and no snapshot object is made, which
// keeps a look every few seconds cheap. The list is read into a buffer of firstBufferBytes,
// grown as often as the system asks. Throws std::runtime_error when Windows refuses the list.
std::vector<std::string> runningProcessNames(std::size_t firstBufferBytes = 64 * 1024);

}  // namespace lumivo::win32
