/*
 * Starts real processes for the tests and watches them from outside through process handles, pipes
 * and window enumeration. A LumivoCommand goes from its constructor, which starts the child with
 * both outputs piped, to readOutput(), which polls until the child's ends of the pipes are closed,
 * and then to waitForExit() for the code. The end of output and the end of the process are
 * separate events, so a copy that stays running can still be read to the end. IdleProcess shares
 * startProcess() and its retry, but captures nothing.
 */
#include "lumivo_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/command_line.h"
#include "support/temp_profile.h"
#include "win32/wide_text.h"

namespace lumivo::testing {

namespace {

// A pipe whose write end the child inherits; the read end stays here.
void makePipe(win32::UniqueHandle& read, win32::UniqueHandle& write) {
    // Both ends are created inheritable, so the read end has to lose the flag below before a child
    // is started with inherited handles.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inheritable, 1 << 16)) throw std::runtime_error("CreatePipe failed");
    read.reset(r);
    write.reset(w);
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
}

// Takes what is in the pipe now; false once the writer has closed it and it is empty.
bool drain(HANDLE pipe, std::string& into) {
    // Peeking first keeps this from blocking, since ReadFile on an empty pipe would wait for the
    // writer and the other pipe would go unread. With 5000 bytes waiting, the loop reads 4096,
    // then 904, and stops.
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    while (available > 0) {
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr)) {
            return false;
        }
        into.append(buffer, read);
        available -= read;
    }
    return true;
}

// CreateProcessW, tried again when Wine answers ERROR_INTERNAL_ERROR: now and then, under load,
// a new Wine process dies while it starts (any program: cmd.exe as well as Lumivo.exe) and the
// starting one hears only that. A second start finds the machine as it was.
bool startProcess(const std::wstring& exe, std::wstring commandLine, BOOL inheritHandles,
                  DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& info) {
    constexpr int kAttempts = 3;
    // Only ERROR_INTERNAL_ERROR is worth another try; a different error, or the third failure,
    // goes straight back to the caller.
    for (int attempt = 1;; ++attempt) {
        std::wstring line = commandLine;  // CreateProcessW may write into it
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, inheritHandles, flags,
                           nullptr, nullptr, &startup, &info)) {
            return true;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
    }
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

}  // namespace

LumivoCommand::LumivoCommand(const std::filesystem::path& profile,
                             const std::vector<std::string>& arguments) {
    // The child gets a copy of this process's environment as it stands when CreateProcessW runs,
    // so the variable must be set before startProcess() and stay set until it returns.
    const ScopedEnvironment userProfile("USERPROFILE", profile);
    win32::UniqueHandle outWrite, errWrite;
    makePipe(_out, outWrite);
    makePipe(_err, errWrite);
    const std::wstring exe = lumivoExePath();
    std::wstring commandLine = win32::widen(lumivo::commandLine(win32::narrow(exe), arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = outWrite.get();
    startup.hStdError = errWrite.get();
    PROCESS_INFORMATION info{};
    if (!startProcess(exe, commandLine, TRUE, 0, startup, info)) {
        throw std::runtime_error("Cannot start Lumivo.exe (" + std::to_string(GetLastError()) +
                                 ")");
    }
    _process.reset(info.hProcess);
    _processId = info.dwProcessId;
    CloseHandle(info.hThread);
    // outWrite and errWrite close here: from now on only the child holds the write ends.
}

LumivoCommand::~LumivoCommand() {
    // A zero wait only asks whether the process still runs. TerminateProcess returns before the
    // process is gone, hence the second wait, bounded at ten seconds.
    if (WaitForSingleObject(_process.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(_process.get(), 99);
        WaitForSingleObject(_process.get(), 10000);
    }
}

CommandResult LumivoCommand::readOutput(std::chrono::milliseconds limit) {
    CommandResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool outOpen = true, errOpen = true;
    // The pipes are drained in turn because a child that fills one of them blocks until it is
    // read, and would then never close the other.
    while (outOpen || errOpen) {
        if (outOpen) outOpen = drain(_out.get(), result.out);
        if (errOpen) errOpen = drain(_err.get(), result.err);
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "Lumivo.exe kept its output open; so far: " << result.out
                          << result.err;
            break;
        }
        if (outOpen || errOpen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.out = withoutCarriageReturns(std::move(result.out));
    result.err = withoutCarriageReturns(std::move(result.err));
    return result;
}

// The limit counts once for the output and again for the exit, so a call with 60 seconds can take
// up to 120.
CommandResult LumivoCommand::finish(std::chrono::milliseconds limit) {
    CommandResult result = readOutput(limit);
    result.exitCode = waitForExit(limit);
    return result;
}

// A limit of zero polls without waiting. The timeout needs no branch of its own, as
// GetExitCodeProcess reports STILL_ACTIVE for a running process.
DWORD LumivoCommand::waitForExit(std::chrono::milliseconds limit) {
    WaitForSingleObject(_process.get(), static_cast<DWORD>(limit.count()));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(_process.get(), &code);
    return code;
}

CommandResult runLumivo(const std::filesystem::path& profile,
                        const std::vector<std::string>& arguments) {
    LumivoCommand command(profile, arguments);
    return command.finish();
}

// The only thread starts suspended and is never resumed here, so "exit" does not run and the id
// stays valid for as long as a test needs it.
IdleProcess::IdleProcess() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    std::wstring commandLine = L"cmd.exe /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!startProcess(cmd, commandLine, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, startup,
                      info)) {
        throw std::runtime_error("Cannot start cmd.exe (" + std::to_string(GetLastError()) + ")");
    }
    _process.reset(info.hProcess);
    _id = info.dwProcessId;
    CloseHandle(info.hThread);
}

IdleProcess::~IdleProcess() { end(); }

// Returns early when the process has already ended, so a test may call this and the destructor may
// call it again.
void IdleProcess::end() {
    if (WaitForSingleObject(_process.get(), 0) != WAIT_TIMEOUT) return;
    TerminateProcess(_process.get(), 0);
    WaitForSingleObject(_process.get(), INFINITE);
}

std::vector<HWND> windowsOfClass(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    // EnumWindows calls back before it returns, so handing it a pointer to the local search is
    // sound. Returning TRUE carries on to the next window.
    EnumWindows(
        [](HWND window, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lp);
            // Holds 63 characters and the terminator; a longer class name would be cut off and not
            // match.
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (wcscmp(name, search->className) == 0) search->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::size_t trayIconCount() {
    // Stays zero when no tray window of that class exists.
    std::size_t icons = 0;
    for (const HWND tray : windowsOfClass(L"__winex11_standalone_tray")) {
        EnumChildWindows(
            tray,
            [](HWND child, LPARAM lp) -> BOOL {
                wchar_t name[64] = {};
                GetClassNameW(child, name, 64);
                if (wcscmp(name, L"__winex11_tray_icon") == 0)
                    ++*reinterpret_cast<std::size_t*>(lp);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&icons));
    }
    return icons;
}

// Without a line end, find gives npos and substr returns the whole text; an empty text stays
// empty.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace lumivo::testing
