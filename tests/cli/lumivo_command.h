#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/real_program.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {

// Only bounds a hang: a healthy Lumivo answers a command at once.
constexpr std::chrono::seconds kCommandLimit{60};

// What one start of Lumivo.exe printed and ended with.
struct CommandResult {
    DWORD exitCode = STILL_ACTIVE;
    std::string out;  // standard output, "\r\n" turned into "\n"
    std::string err;  // standard error, likewise
};

// Lumivo.exe started with `arguments` (each quoted as needed) and a USERPROFILE of its own, its
// standard output and error captured through pipes, as a script that runs it would see them.
class LumivoCommand {
public:
    LumivoCommand(const std::filesystem::path& profile, const std::vector<std::string>& arguments);
    ~LumivoCommand();  // ends the process if a test left it running
    LumivoCommand(const LumivoCommand&) = delete;
    LumivoCommand& operator=(const LumivoCommand&) = delete;

    // Reads both pipes until the process has let go of them (it ended, or, as the running copy,
    // it has started and printed its answer) and returns what came. Fails the test on a hang.
    CommandResult readOutput(std::chrono::milliseconds limit = kCommandLimit);
    // readOutput(), then the exit code once the process has ended.
    CommandResult finish(std::chrono::milliseconds limit = kCommandLimit);
    // The exit code, or STILL_ACTIVE when the process did not end within the limit.
    DWORD waitForExit(std::chrono::milliseconds limit);

    DWORD id() const { return _processId; }

private:
    win32::UniqueHandle _process;
    DWORD _processId = 0;
    win32::UniqueHandle _out;
    win32::UniqueHandle _err;
};

// Runs Lumivo.exe with `arguments` to its end.
CommandResult runLumivo(const std::filesystem::path& profile,
                        const std::vector<std::string>& arguments);

// A real process that does nothing until the test ends it: the system's cmd.exe, started
// suspended. Ended when it goes, if the test did not end it.
class IdleProcess {
public:
    IdleProcess();
    ~IdleProcess();
    IdleProcess(const IdleProcess&) = delete;
    IdleProcess& operator=(const IdleProcess&) = delete;

    DWORD id() const { return _id; }
    // Ends it and waits until it has ended; the handle stays open, so the id is not reused.
    void end();

private:
    win32::UniqueHandle _process;
    DWORD _id = 0;
};

// Every top-level window of the class, visible or not, of any process.
std::vector<HWND> windowsOfClass(const wchar_t* className);

// The icons in the notification area as Wine shows it without a window manager: one child window
// of its standalone tray window per icon. (Windows keeps its icons out of reach of other
// programs; there the test counts zero before and after.)
std::size_t trayIconCount();

// The first line of a text, without its line end.
std::string firstLine(const std::string& text);

}  // namespace lumivo::testing
