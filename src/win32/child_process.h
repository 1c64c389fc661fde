#pragma once

#include <memory>
#include <vector>

#include "core/ports/child_process.h"
#include "win32/dispatcher.h"

namespace lumivo::win32 {

// Child processes started with CreateProcessW, their standard streams as pipes. Nothing blocks
// the UI thread and no thread runs for them: the UI loop's dispatcher watches the pipes'
// overlapped reads and the process's end, and the output is read and the events are raised on
// the UI thread.
class ChildProcesses final : public ChildProcessLauncher {
public:
    explicit ChildProcesses(Dispatcher& ui);
    // Stops watching the processes still running; they run on, and end when their input closes.
    ~ChildProcesses() override;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Throws std::runtime_error "Cannot start <program> (N)" with the Windows error code.
    std::shared_ptr<ChildProcess> start(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        ChildProcessEvents events) override;

private:
    class Process;

    void _forget(const Process* process);

    Dispatcher& _ui;
    // Kept until their end has been reported, whoever else holds them.
    std::vector<std::shared_ptr<Process>> _running;
};

}  // namespace lumivo::win32
