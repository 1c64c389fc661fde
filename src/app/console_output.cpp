/*
 * Prints text to the standard handle if that is usable, otherwise to the console of the parent
 * process, which is attached on first need. release gives up both, and the destructor calls it
 * too. The attach is tried once per object, so after release printing finds no target and does
 * nothing.
 */
#include "app/console_output.h"

#include <string>

#include "win32/wide_text.h"

namespace lumivo {

namespace {

bool isUsable(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    SetLastError(NO_ERROR);
    // FILE_TYPE_UNKNOWN can mean a failure or a valid handle of unknown type. Only the last error
    // tells them apart, which is why it is cleared first.
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A console takes UTF-16 whatever its code page; anything else gets UTF-8 bytes.
void writeTo(HANDLE handle, std::string_view text) {
    const std::string lines = withCrLf(text);
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds only on a console, so it doubles as the test for one.
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = win32::widen(lines);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    }
}

}  // namespace

ConsoleOutput::~ConsoleOutput() { release(); }

void ConsoleOutput::printOut(std::string_view text) { _print(STD_OUTPUT_HANDLE, text); }

void ConsoleOutput::printError(std::string_view text) { _print(STD_ERROR_HANDLE, text); }

void ConsoleOutput::_print(DWORD standardHandle, std::string_view text) {
    if (text.empty()) return;
    HANDLE target = GetStdHandle(standardHandle);
    if (!isUsable(target)) target = _parentConsole();
    if (target) writeTo(target, text);
}

HANDLE ConsoleOutput::_parentConsole() {
    if (!_attachTried) {
        // Set before the attempt, so a failed attach is not repeated at each print.
        _attachTried = true;
        _attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
        if (_attached) {
            const HANDLE console =
                CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (console != INVALID_HANDLE_VALUE) _console.reset(console);
        }
    }
    return _console.get();
}

void ConsoleOutput::release() {
    _console.reset();
    if (_attached) FreeConsole();
    _attached = false;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // The slots are emptied before the handles are closed, so a later GetStdHandle cannot return a
    // closed one.
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    if (isUsable(output)) CloseHandle(output);
    // Both slots may hold the same handle, which must be closed only once.
    if (error != output && isUsable(error)) CloseHandle(error);
}

}  // namespace lumivo
