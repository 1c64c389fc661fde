#pragma once

#include <string>
#include <vector>

#include "core/path.h"
#include "core/ports/process_launcher.h"

namespace lumivo::win32 {

// Starts programs that run on after this one has ended: no window, no standard streams of ours,
// in a process group of their own.
class DetachedProcessLauncher final : public ProcessLauncher {
public:
    // GetSystemDirectoryW.
    Path systemFolder() const override;
    // GetCurrentProcessId.
    std::uint32_t ownProcessId() const override;

    // Throws std::invalid_argument for a program that is not named by its full path, and
    // std::runtime_error "Cannot start <program> (N)" with Windows' error code.
    void startDetached(const DetachedProgram& start) override;
};

// The command line for `program` and `arguments`. Each argument reaches a program that parses
// its command line the C runtime's way unchanged. cmd.exe reads the rest of the line after /c
// its own way instead: the command is wrapped in one more pair of quotes, which cmd strips
// whenever the command holds characters such as & or ( that would otherwise end the quoting.
std::wstring detachedCommandLine(const Path& program, const std::vector<std::string>& arguments);

}  // namespace lumivo::win32
