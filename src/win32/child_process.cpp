#include "win32/child_process.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/command_line.h"
#include "core/line_splitter.h"
#include "win32/pipe_reader.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

std::runtime_error startFailure(const std::string& program, DWORD code) {
    return std::runtime_error("Cannot start " + program + " (" + std::to_string(code) + ")");
}

// The child's standard input: it reads one end, we write the other.
struct InputPipe {
    UniqueHandle childEnd;
    UniqueHandle ourEnd;
};

InputPipe makeInputPipe(const std::string& program) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inheritable, 0))
        throw startFailure(program, ::GetLastError());
    // CreatePipe made both ends inheritable. Ours must not be: a child holding a copy of the write
    // end would keep its own input open, and closing ours would never give it an end of input.
    InputPipe pipe{UniqueHandle(read), UniqueHandle(write)};
    ::SetHandleInformation(pipe.ourEnd.get(), HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

}  // namespace

class ChildProcesses::Process final : public ChildProcess,
                                      public std::enable_shared_from_this<Process> {
public:
    Process(ChildProcesses& owner, ChildProcessEvents events)
        : _owner(&owner), _ui(owner._ui), _events(std::move(events)) {}

    // Also runs when start() throws halfway, so it has to cope with an exit wait that was never
    // created.
    ~Process() override { _stopWatching(); }

    void start(const std::string& program, const std::vector<std::string>& arguments) {
        InputPipe input = makeInputPipe(program);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.childEnd.get();
        startup.hStdOutput = _output.childEnd();
        startup.hStdError = _errors.childEnd();
        std::wstring line = widen(commandLine(program, arguments));
        PROCESS_INFORMATION created{};
        if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                              CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                              &startup, &created)) {
            throw startFailure(program, ::GetLastError());
        }
        UniqueHandle(created.hThread).reset();
        _process.reset(created.hProcess);
        _id = created.dwProcessId;
        _input = std::move(input.ourEnd);
        // Only the child holds these now, so its end closes our pipes.
        _output.closeChildEnd();
        _errors.closeChildEnd();
        _output.start();
        _errors.start();
        _watches.push_back(_watch(_output.completed(), &Process::_onOutput));
        _watches.push_back(_watch(_errors.completed(), &Process::_onErrors));
        _watches.push_back(_watch(_process.get(), &Process::_onExit));
    }

    std::uint32_t id() const override { return _id; }

    void writeLine(std::string_view line) override {
        const std::string text = std::string(line) + "\n";
        DWORD written = 0;
        if (!_input || !::WriteFile(_input.get(), text.data(), static_cast<DWORD>(text.size()),
                                    &written, nullptr)) {
            throw std::runtime_error("Cannot write to the process (" +
                                     std::to_string(::GetLastError()) + ")");
        }
    }

    // Stops the delivery of lines, not the draining of the pipe: a child that goes on writing
    // would otherwise block once the pipe was full.
    void stopReading() override { _reading = false; }

    // The end is reported the usual way, through the exit wait, with 1 as the exit code.
    void kill() override {
        if (!::TerminateProcess(_process.get(), 1)) {
            throw std::runtime_error("Cannot end the process (" + std::to_string(::GetLastError()) +
                                     ")");
        }
    }

    // The launcher goes away: no more events, and no more calls to it.
    void detach() noexcept {
        _stopWatching();
        _owner = nullptr;
    }

private:
    using Handler = void (Process::*)();

    // The handler may end the last share of this process: it holds one while it runs.
    Dispatcher::WatchId _watch(HANDLE object, Handler handler) {
        return _ui.watch(object, [self = weak_from_this(), handler] {
            if (const auto process = self.lock()) ((*process).*handler)();
        });
    }

    void _onOutput() {
        if (!_owner) return;
        const auto keepAlive = shared_from_this();
        _output.drain([this](std::string_view bytes) {
            _lines.feed(bytes, [this](std::string_view line) { _deliver(line); });
        });
    }

    void _onErrors() {
        if (!_owner) return;
        // The error text is read and thrown away, because a full pipe would stall the child.
        _errors.drain([](std::string_view) {});
    }

    void _deliver(std::string_view line) {
        if (_reading && _events.onOutputLine) _events.onOutputLine(line);
    }

    void _onExit() {
        if (!_owner) return;
        const auto keepAlive = shared_from_this();
        // Every line written before the end is handed over before the end is reported.
        _onOutput();
        _lines.finish([this](std::string_view line) { _deliver(line); });
        DWORD exitCode = 0;
        ::GetExitCodeProcess(_process.get(), &exitCode);
        // The callbacks are moved out first, so the exit can still be reported after this object
        // has been detached from everything. Clearing _owner before the call to _forget() turns
        // handlers still queued into no-ops.
        const ChildProcessEvents events = std::exchange(_events, {});
        _stopWatching();
        std::exchange(_owner, nullptr)->_forget(this);
        if (events.onExit) events.onExit(exitCode);
    }

    void _stopWatching() noexcept {
        for (const Dispatcher::WatchId id : std::exchange(_watches, {})) _ui.unwatch(id);
        _output.stop();
        _errors.stop();
    }

    ChildProcesses* _owner;  // none once the end has been reported or the launcher has gone
    Dispatcher& _ui;
    ChildProcessEvents _events;
    UniqueHandle _process;
    UniqueHandle _input;
    std::uint32_t _id = 0;
    bool _reading = true;
    LineSplitter _lines;
    PipeReader _output;
    PipeReader _errors;
    std::vector<Dispatcher::WatchId> _watches;
};

ChildProcesses::ChildProcesses(Dispatcher& ui) : _ui(ui) {}

ChildProcesses::~ChildProcesses() {
    // detach() clears _owner without calling _forget(), so the list does not change under this
    // loop. Callers may still hold a process afterwards, but it raises no more events.
    for (const auto& process : _running) process->detach();
}

std::shared_ptr<ChildProcess> ChildProcesses::start(const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    ChildProcessEvents events) {
    auto process = std::make_shared<Process>(*this, std::move(events));
    process->start(program, arguments);
    // Listed only once it has started, so a failed start leaves nothing behind. A child that ends
    // at once is still found here, because its exit is a task that waits for the UI loop.
    _running.push_back(process);
    return process;
}

void ChildProcesses::_forget(const Process* process) {
    std::erase_if(_running, [process](const auto& running) { return running.get() == process; });
}

}  // namespace lumivo::win32
