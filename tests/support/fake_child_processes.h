/*
 * Simulates child processes whose output and exit the test drives through say() and end(). start()
 * hands out a Process and keeps it in processes, where of() finds it again by program name. Kills
 * do not end a process on the spot: they post its end to the UI scheduler, so ended() stays false
 * and onExit stays silent until that loop runs.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/child_process.h"
#include "core/ports/scheduler.h"

namespace lumivo::testing {

// Child processes that exist only in the test: it makes them write lines and end. Killing one,
// or taskkill naming its id, ends it through the UI loop as Windows would.
class FakeChildProcesses final : public ChildProcessLauncher {
public:
    class Process final : public ChildProcess {
    public:
        Process(FakeChildProcesses& owner, std::uint32_t pid, std::string program,
                std::vector<std::string> arguments, ChildProcessEvents events)
            : program(std::move(program)),
              arguments(std::move(arguments)),
              _owner(owner),
              _pid(pid),
              _events(std::move(events)) {}

        std::uint32_t id() const override { return _pid; }
        void writeLine(std::string_view line) override {
            // The test sets inputClosed to make writes fail while the process is still running.
            if (_ended || inputClosed) throw std::runtime_error("The pipe is being closed (232)");
            input.emplace_back(line);
        }
        void stopReading() override { reading = false; }
        void kill() override {
            // Only a finished process refuses; a second kill before the loop runs just posts
            // another end, which end() ignores.
            if (_ended) throw std::runtime_error("Access is denied (5)");
            killed = true;
            _owner.endLater(*this, 1);
        }

        // The test side: the process writes a line, or ends.
        void say(std::string_view line) {
            // Lines said after stopReading() or after the end are dropped, not kept for later.
            if (!_ended && reading && _events.onOutputLine) _events.onOutputLine(line);
        }
        void end(std::uint32_t exitCode = 0) {
            if (_ended) return;
            // Set before the callback, so an exit handler that calls back into this process
            // already finds it ended, and onExit fires at most once.
            _ended = true;
            if (_events.onExit) _events.onExit(exitCode);
        }
        bool ended() const { return _ended; }

        const std::string program;
        const std::vector<std::string> arguments;
        std::vector<std::string> input;
        bool reading = true;
        bool killed = false;            // directly, by kill()
        bool killedByTaskkill = false;  // with its children
        bool inputClosed = false;

    private:
        FakeChildProcesses& _owner;
        std::uint32_t _pid;
        ChildProcessEvents _events;
        bool _ended = false;
    };

    explicit FakeChildProcesses(Scheduler& ui) : _ui(ui) {}

    std::shared_ptr<ChildProcess> start(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        ChildProcessEvents events) override {
        // A refused program throws before it takes an id or enters processes.
        if (unstartable.count(program)) {
            throw std::runtime_error("Cannot start " + program + " (2)");
        }
        // The id is raised before use, so the first process gets 4001.
        auto process =
            std::make_shared<Process>(*this, ++_lastPid, program, arguments, std::move(events));
        processes.push_back(process);
        if (program == taskkillProgram) _runTaskkill(*process);
        return process;
    }

    // The processes started for a program, oldest first.
    std::vector<std::shared_ptr<Process>> of(const std::string& program) const {
        std::vector<std::shared_ptr<Process>> found;
        std::copy_if(processes.begin(), processes.end(), std::back_inserter(found),
                     [&](const auto& p) { return p->program == program; });
        return found;
    }

    // Ends a process on the UI loop, after what is running now.
    void endLater(Process& process, std::uint32_t exitCode) {
        // The task holds only a weak pointer, so it does nothing if the process is gone by the
        // time it runs.
        _ui.post([alive = std::weak_ptr<Process>(_find(process)), exitCode] {
            if (const auto p = alive.lock()) p->end(exitCode);
        });
    }

    std::vector<std::shared_ptr<Process>> processes;
    std::set<std::string> unstartable;
    std::string taskkillProgram = "taskkill.exe";
    // Wine's taskkill knows no /T and ends with 1 without killing anything.
    std::uint32_t taskkillExitCode = 0;

private:
    std::shared_ptr<Process> _find(const Process& process) const {
        for (const auto& p : processes) {
            if (p.get() == &process) return p;
        }
        return nullptr;
    }

    void _runTaskkill(Process& taskkill) {
        const auto& args = taskkill.arguments;
        const auto pidAt = std::find(args.begin(), args.end(), "/PID");
        // With arguments "/PID", "4001", the running process 4001 is marked and its end with code
        // 1 is posted. A nonzero taskkillExitCode skips this, and taskkill just ends with that
        // code.
        if (taskkillExitCode == 0 && pidAt != args.end() && pidAt + 1 != args.end()) {
            for (const auto& p : processes) {
                if (std::to_string(p->id()) == *(pidAt + 1) && !p->ended()) {
                    p->killedByTaskkill = true;
                    endLater(*p, 1);
                }
            }
        }
        // Posted after the target's end, and not run inside start(), so the caller has its process
        // before any exit is reported.
        endLater(taskkill, taskkillExitCode);
    }

    Scheduler& _ui;
    std::uint32_t _lastPid = 4000;
};

}  // namespace lumivo::testing
