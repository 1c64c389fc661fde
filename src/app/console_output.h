#pragma once

#include <windows.h>

#include <string_view>

#include "win32/unique_handle.h"

namespace lumivo {

// Where Lumivo.exe prints the answer to a command. A windowed program has no console of its own:
// a standard output or error handle it inherited (a pipe, a file, a console) comes first, so that
// `Lumivo.exe --status | findstr ON` works; otherwise the console of the program that started it,
// if that has one. Started from Explorer there is neither, and the text goes nowhere.
class ConsoleOutput {
public:
    ConsoleOutput() = default;
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // UTF-8 text whose lines end in "\n"; they are written with "\r\n".
    void printOut(std::string_view text);
    void printError(std::string_view text);

    // A copy that goes on running lets go of the console and of the handles it inherited, so
    // that a shell or a pipe waiting for them to close is not kept waiting until it quits.
    void release();

private:
    void _print(DWORD standardHandle, std::string_view text);
    HANDLE _parentConsole();

    bool _attachTried = false;
    bool _attached = false;
    win32::UniqueHandle _console;  // CONOUT$ of the parent's console, once attached
};

}  // namespace lumivo
