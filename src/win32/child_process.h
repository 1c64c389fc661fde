#pragma once

#include <memory>
#include <vector>

#include "core/ports/child_process.h"
#include "core/ports/scheduler.h"

namespace lumivo::win32 {

// Child processes started with CreateProcessW, their standard streams as pipes. Nothing blocks
// the UI thread and no thread of ours runs: the thread pool waits for the pipes' overlapped
// reads and for the process's end, and each wait only posts a task to the UI loop, where the
// output is read and the events are raised.
class ChildProcesses final : public ChildProcessLauncher {
public:
    // `ui` is the UI loop's dispatcher; its post() is called from the thread pool.
    explicit ChildProcesses(Scheduler& ui);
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

    Scheduler& _ui;
    // Kept until their end has been reported, whoever else holds them.
    std::vector<std::shared_ptr<Process>> _running;
};

}  // namespace lumivo::win32
