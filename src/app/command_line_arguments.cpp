/*
 * Lets Windows split the process's command line and returns the arguments after the program name
 * as narrow strings.
 */
#include "app/command_line_arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "win32/wide_text.h"

namespace lumivo {

namespace {

struct LocalFreer {
    void operator()(LPWSTR* block) const noexcept { LocalFree(block); }
};

}  // namespace

std::vector<std::string> commandLineArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreer> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    // Index 0 is the program name. If the split failed, argv is null and the list stays empty.
    for (int i = 1; argv && i < count; ++i) arguments.push_back(win32::narrow(argv.get()[i]));
    return arguments;
}

}  // namespace lumivo
