// Stands in for tasklist.exe, which Wine only stubs, as the installer script runs it:
// tasklist /FI "PID eq <id>" /NH. Prints the line tasklist prints for a process with that id
// while it runs, and tasklist's note that nothing matched otherwise; refuses anything else.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "win32/unique_handle.h"

namespace {

// The image name of the running process `id`, or nothing when no such process runs.
std::wstring runningImageName(DWORD id) {
    const lumivo::win32::UniqueHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    DWORD exitCode = 0;
    if (!process.get() || !::GetExitCodeProcess(process.get(), &exitCode) ||
        exitCode != STILL_ACTIVE) {
        return {};
    }
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    if (!::QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
    return std::filesystem::path(path).filename().wstring();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned long id = 0;
    wchar_t rest = 0;
    if (argc != 4 || _wcsicmp(argv[1], L"/FI") != 0 || _wcsicmp(argv[3], L"/NH") != 0 ||
        std::swscanf(argv[2], L"PID eq %lu%lc", &id, &rest) != 1) {
        std::fputs("ERROR: Invalid argument/option.\n", stderr);
        return 1;
    }
    const std::wstring name = runningImageName(id);
    if (name.empty()) {
        std::puts("INFO: No tasks are running which match the specified criteria.");
    } else {
        std::printf("%-25ls %8lu Console                    1      4,096 K\n", name.c_str(), id);
    }
    return 0;
}
