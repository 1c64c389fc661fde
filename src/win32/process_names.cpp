#include "win32/process_names.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <stdexcept>

#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

std::vector<std::string> runningProcessNames() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("Cannot list the running programs (" +
                                 std::to_string(GetLastError()) + ")");
    }
    const UniqueHandle owner(snapshot);
    std::vector<std::string> names;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        names.push_back(narrow(entry.szExeFile));
    }
    return names;
}

}  // namespace lumivo::win32
