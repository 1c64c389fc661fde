#pragma once

#include <string>
#include <vector>

namespace lumivo::win32 {

// The executable file names of the running processes ("obs64.exe"), from one snapshot of the
// process list: no process is opened. Throws std::runtime_error when Windows refuses the
// snapshot.
std::vector<std::string> runningProcessNames();

}  // namespace lumivo::win32
