/*
 * Checks that a process id can be waited on, then turns that process's end into a task posted to
 * the dispatcher. `open` yields either a handle or a translated line to show; the handle goes to
 * the constructor, which starts the wait. The wait and the posted task hold a weak reference to
 * `_alive`, not the watch itself.
 */
#include "app/process_end_watch.h"

#include "core/i18n/translation.h"
#include "win32/dispatcher.h"

namespace lumivo {

std::variant<win32::UniqueHandle, std::string> ProcessEndWatch::open(std::uint32_t processId) {
    const std::string pid = std::to_string(processId);
    if (processId == GetCurrentProcessId()) {
        return fill(tr("Process {pid} is Lumivo itself."), {{"pid", pid}});
    }
    win32::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!process) {
        // Read before `tr` and `fill` run, since calls in between could replace the error.
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_PARAMETER) {
            return fill(tr("Process {pid} is not running."), {{"pid", pid}});
        }
        return fill(tr("Process {pid} cannot be watched (error {code})."),
                    {{"pid", pid}, {"code", std::to_string(error)}});
    }
    // An id whose process has ended can still be opened while someone holds it.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
        return fill(tr("Process {pid} has ended."), {{"pid", pid}});
    }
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
                // `onEnded` is the task's own copy, so it may destroy this watch while running.
                if (alive.lock()) onEnded();
            });
        },
        true);
}

}  // namespace lumivo
