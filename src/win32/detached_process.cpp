#include "win32/detached_process.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

bool isCmd(const std::string& program) {
    std::string name = program.substr(program.find_last_of("\\/") + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "cmd.exe" || name == "cmd";
}

// The C runtime's rule: quotes around an argument with white space or quotes in it; a quote
// inside is escaped, and so are the backslashes right before a quote or the closing quote.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

}  // namespace

std::wstring detachedCommandLine(const std::string& program,
                                 const std::vector<std::string>& arguments) {
    std::wstring line = quoted(widen(program));
    const bool cmd = isCmd(program);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring argument = widen(arguments[i]);
        const bool command = cmd && i > 0 && _wcsicmp(widen(arguments[i - 1]).c_str(), L"/c") == 0;
        line += L' ';
        line += command ? L"\"\"" + argument + L"\"\"" : quoted(argument);
    }
    return line;
}

void DetachedProcessLauncher::startDetached(const std::string& program,
                                            const std::vector<std::string>& arguments) {
    std::wstring commandLine = detachedCommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A console of its own that is never shown, which the tools it runs share; its own process
    // group, so that a Ctrl+C meant for us never reaches it.
    const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                          nullptr, &startup, &process)) {
        throw std::runtime_error("Cannot start " + program + " (" +
                                 std::to_string(::GetLastError()) + ")");
    }
    // Not waited for: the handles only go.
    const UniqueHandle processHandle(process.hProcess);
    const UniqueHandle threadHandle(process.hThread);
}

}  // namespace lumivo::win32
