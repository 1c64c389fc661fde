/*
 * Starts the program as a child process under a borrowed environment and then watches it from
 * outside through its windows and its process handle. The constructor changes this process's own
 * variables just long enough for the child to inherit them. The waiting methods use the process id
 * and handle it stored, and the destructor ends a child that is still running.
 */
#include "lumivo_process.h"

#include <memory>
#include <stdexcept>
#include <thread>

#include "win32/wide_text.h"

namespace lumivo::testing {

namespace {

// Sets an environment variable for the lifetime of the scope, for the child to inherit.
class ScopedEnvironment {
public:
    // Keeps the pointer, not a copy, so the name must outlive the scope.
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : _name(name) {
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name, old, 32768);
        if (length > 0 && length < 32768) _old = std::wstring(old, length);
        SetEnvironmentVariableW(name, value.c_str());
    }
    // A null value deletes the variable, so one that had no saved value does not linger for later
    // tests.
    ~ScopedEnvironment() { SetEnvironmentVariableW(_name, _old ? _old->c_str() : nullptr); }

private:
    const wchar_t* _name;
    std::optional<std::wstring> _old;
};

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    if (owner == search->processId && IsWindowVisible(hwnd) &&
        wcscmp(className, search->className) == 0) {
        // FALSE ends the enumeration, so the first match is kept.
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK appendStaticText(HWND child, LPARAM lp) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    // Window class names ignore case, hence the comparison that does too.
    if (_wcsicmp(className, L"Static") == 0) {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        reinterpret_cast<std::wstring*>(lp)->append(text);
    }
    return TRUE;
}

}  // namespace

LumivoProcess::LumivoProcess(const std::filesystem::path& userProfile,
                             const std::vector<std::pair<std::wstring, std::wstring>>& environment,
                             const std::vector<std::wstring>& arguments) {
    ScopedEnvironment profile(L"USERPROFILE", userProfile.wstring());
    // Held by pointer so that growing the vector never copies a scope, whose destructor would
    // restore too early. Declared after `profile`, these are undone first, so even a USERPROFILE
    // named here ends at its original value.
    std::vector<std::unique_ptr<ScopedEnvironment>> variables;
    for (const auto& [name, value] : environment) {
        variables.push_back(std::make_unique<ScopedEnvironment>(name.c_str(), value));
    }
    std::wstring exe = lumivoExePath();
    std::wstring commandLine = L"\"" + exe + L"\"";
    // Arguments are not quoted here: one with a space, such as `a b`, reaches the child as two
    // unless the caller quotes it.
    for (const std::wstring& argument : arguments) commandLine += L" " + argument;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // CreateProcessW may write to the command line, so it gets a mutable buffer. The null
    // environment makes the child inherit the variables set above.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &_info)) {
        throw std::runtime_error("Cannot start Lumivo.exe (" + std::to_string(GetLastError()) +
                                 ")");
    }
    _process.reset(_info.hProcess);
    _thread.reset(_info.hThread);
}

LumivoProcess::~LumivoProcess() {
    if (WaitForSingleObject(_process.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(_process.get(), 99);
        // Termination is asynchronous; waiting lets the child release its files before a caller
        // removes the profile folder.
        WaitForSingleObject(_process.get(), 5000);
    }
}

HWND LumivoProcess::waitForWindow(const wchar_t* className, std::chrono::milliseconds limit) {
    WindowSearch search{_info.dwProcessId, className, nullptr};
    waitUntil(
        [&] {
            EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        limit);
    return search.found;
}

DWORD LumivoProcess::waitForExit(std::chrono::milliseconds limit) {
    WaitForSingleObject(_process.get(), static_cast<DWORD>(limit.count()));
    // Stays the answer if the exit code cannot be read.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(_process.get(), &code);
    return code;
}

std::wstring staticTextsOf(HWND dialog) {
    std::wstring texts;
    EnumChildWindows(dialog, appendStaticText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

}  // namespace lumivo::testing
