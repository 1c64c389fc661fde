#include "app/process_end_watch.h"

#include "win32/dispatcher.h"

namespace lumivo {

std::variant<win32::UniqueHandle, std::string> ProcessEndWatch::open(std::uint32_t processId) {
    const std::string named = "Process " + std::to_string(processId);
    if (processId == GetCurrentProcessId()) return named + " is Lumivo itself.";
    win32::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!process) {
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_PARAMETER) return named + " is not running.";
        return named + " cannot be watched (error " + std::to_string(error) + ").";
    }
    // An id whose process has ended can still be opened while someone holds it.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return named + " has ended.";
    return process;
}

ProcessEndWatch::ProcessEndWatch(win32::UniqueHandle process, win32::Dispatcher& dispatcher,
                                 std::function<void()> onEnded)
    : _process(std::move(process)) {
    // On a thread-pool thread: nothing but the post happens there.
    _wait.emplace(
        _process.get(),
        [&dispatcher, alive = std::weak_ptr<const bool>(_alive), onEnded = std::move(onEnded)] {
            dispatcher.post([alive, onEnded] {
                if (alive.lock()) onEnded();
            });
        },
        true);
}

}  // namespace lumivo
