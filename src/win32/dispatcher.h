#pragma once

#include <windows.h>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/ports/scheduler.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {

// The UI loop as a Scheduler: each posted task waits in a queue of its own and is run by a
// message to a message-only window, as each timer is. Every message loop dispatches those
// messages, modal ones included (message boxes, dialogs), so work keeps flowing while a dialog
// is up.
// Create it on the UI thread and call it there; only post() may be called from any thread.
class Dispatcher final : public Scheduler {
public:
    using ErrorHook = std::function<void(std::exception_ptr)>;

    Dispatcher();
    ~Dispatcher() override;
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Throws std::runtime_error when Windows refuses the message; the task is then dropped.
    void post(std::function<void()> task) override;
    // Throws std::out_of_range beyond about 24 days, the longest delay SetTimer can express.
    TimerId every(std::chrono::milliseconds period, std::function<void()> task) override;
    TimerId after(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TimerId id) override;

    // Receives whatever a task throws, on the UI thread; when empty, the error goes to the
    // debugger output. The loop goes on either way.
    ErrorHook onTaskError;

private:
    using Task = std::function<void()>;
    struct Timer {
        std::shared_ptr<Task> task;
        bool once;
    };

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    TimerId startTimer(std::chrono::milliseconds delay, Task task, bool once);
    void fireTimer(TimerId id);
    void reportTaskError(std::exception_ptr error) noexcept;
    std::optional<Task> takePostedTask();

    UniqueWindow _window;
    std::mutex _postedGuard;
    std::deque<Task> _posted;  // oldest first; the only state other threads touch
    std::map<TimerId, Timer> _timers;
    TimerId _lastTimerId = 0;
};

}  // namespace lumivo::win32
