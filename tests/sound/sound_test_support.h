#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ports/child_process.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {

inline bool runningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Whether the process with this id is still running.
inline bool processRuns(DWORD id) {
    const win32::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    return process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Ends a process the test left behind, if it still runs.
inline void endProcess(DWORD id) {
    const win32::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (process) ::TerminateProcess(process.get(), 0);
}

// Hands every start to the real launcher and keeps what was started.
class RecordingChildLauncher final : public ChildProcessLauncher {
public:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        std::shared_ptr<ChildProcess> process;
    };

    explicit RecordingChildLauncher(ChildProcessLauncher& real) : _real(real) {}

    std::shared_ptr<ChildProcess> start(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        ChildProcessEvents events) override {
        auto process = _real.start(program, arguments, std::move(events));
        starts.push_back({program, arguments, process});
        return process;
    }

    std::vector<Start> starts;

private:
    ChildProcessLauncher& _real;
};

}  // namespace lumivo::testing
