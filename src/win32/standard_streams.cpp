/*
 * Works directly on the process's standard handles and keeps no bytes between calls, so a line can
 * be read first and the rest of the input after it. endWhenInputCloses() swallows whatever arrives
 * later, so it belongs after the other reads.
 */
#include "win32/standard_streams.h"

#include <windows.h>

#include <stdexcept>

namespace lumivo::win32 {

std::optional<std::string> readInputLine(std::size_t limit) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    std::string line;
    char byte = 0;
    DWORD read = 0;
    // Single bytes, so that nothing beyond the line feed is taken from the next read.
    while (::ReadFile(input, &byte, 1, &read, nullptr) && read == 1 && byte != '\n') {
        // With a limit of 3, "abc" and a line feed pass, but "abcd" gives none; a carriage return
        // counts too.
        if (line.size() == limit) return std::nullopt;
        line += byte;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> readInputToEnd(std::size_t limit) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    std::string bytes;
    char buffer[16 * 1024];
    DWORD read = 0;
    while (::ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        if (bytes.size() + read > limit) return std::nullopt;
        bytes.append(buffer, read);
    }
    return bytes;
}

namespace {

// Blocks a pool thread until the input ends, hence the notice to the pool.
void CALLBACK endAfterInput(PTP_CALLBACK_INSTANCE instance, PVOID) {
    ::CallbackMayRunLong(instance);
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD read = 0;
    while (::ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    ::ExitProcess(1);
}

}  // namespace

void endWhenInputCloses() {
    if (!::TrySubmitThreadpoolCallback(endAfterInput, nullptr, nullptr)) {
        throw std::runtime_error("Cannot watch the standard input (" +
                                 std::to_string(::GetLastError()) + ")");
    }
}

bool writeOutputLine(std::string line) {
    line += '\n';
    DWORD written = 0;
    return ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.data(),
                       static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

}  // namespace lumivo::win32
