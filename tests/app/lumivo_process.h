#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/real_program.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {

// Lumivo.exe started as its own process with a given USERPROFILE, any other variables of its
// environment a test names and its arguments, for tests that look at it from outside as a user
// would. The process is killed if a test leaves it running.
class LumivoProcess {
public:
    explicit LumivoProcess(
        const std::filesystem::path& userProfile,
        const std::vector<std::pair<std::wstring, std::wstring>>& environment = {},
        const std::vector<std::wstring>& arguments = {});  // as the command line spells them
    ~LumivoProcess();

    // The first visible top-level window of the process whose class is `className`.
    HWND waitForWindow(const wchar_t* className, std::chrono::milliseconds limit);
    // The exit code, or STILL_ACTIVE when the process did not end within the limit.
    DWORD waitForExit(std::chrono::milliseconds limit);
    DWORD id() const { return _info.dwProcessId; }
    HANDLE handle() const { return _process.get(); }

private:
    PROCESS_INFORMATION _info{};
    win32::UniqueHandle _process;
    win32::UniqueHandle _thread;
};

// The concatenated texts of a window's static children (a message box's message).
std::wstring staticTextsOf(HWND dialog);

}  // namespace lumivo::testing
