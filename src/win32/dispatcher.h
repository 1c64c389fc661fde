#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "core/ports/scheduler.h"
#include "win32/bound_window.h"

namespace lumivo::win32 {

// The UI loop as a Scheduler: posted tasks and timers travel as messages to a message-only
// window. Every message loop dispatches them, modal ones included (message boxes, dialogs), so
// work keeps flowing while a dialog is up. It also watches kernel objects (a child's pipe, its
// process) for the UI thread, without a thread of its own.
// Create it on the UI thread and call it there; only post() may be called from any thread.
class Dispatcher final : public Scheduler, private BoundWindow {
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

    using WatchId = std::uint64_t;
    // Runs `task` on the UI thread whenever `object` is signalled, until unwatch(). A wait resets
    // an auto-reset event; whoever watches an object that stays signalled (a process) unwatches
    // it in its task. waitForWork() waits for the objects along with the messages; while another
    // loop runs (a menu, a system dialog, a test's pump) a timer looks at them every few
    // milliseconds. No thread waits: under Wine a thread that has run leaves over a megabyte of
    // stacks behind until another one ends, and a tray program need not pay that.
    // Throws std::runtime_error when the timer cannot be started; nothing is watched then.
    WatchId watch(HANDLE object, std::function<void()> task);
    void unwatch(WatchId id) noexcept;
    // Returns once a message is waiting, after running the tasks of the objects signalled before
    // it. The program's message loop calls it whenever its queue is empty.
    void waitForWork();

    // Receives whatever a task throws, on the UI thread; when empty, the error goes to the
    // debugger output. The loop goes on either way.
    ErrorHook onTaskError;

private:
    using Task = std::function<void()>;
    struct Timer {
        std::shared_ptr<Task> task;
        bool once;
    };

    struct PostedTask {
        std::uint64_t number;
        Task task;
    };

    struct Watch {
        HANDLE object;
        std::shared_ptr<Task> task;
    };

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void runNextPosted();
    TimerId startTimer(std::chrono::milliseconds delay, Task task, bool once);
    void fireTimer(TimerId id);
    void reportTaskError(std::exception_ptr error) noexcept;
    void runWatch(WatchId id);
    void runSignalledWatches();
    void lookAtWatchesWhileAway();
    bool startWatchTimer();

    // Posted tasks wait here, not in the messages: a message says only that one is waiting, so
    // nothing that another program posts to the window can make it run or free anything.
    std::mutex _postedLock;
    std::deque<PostedTask> _posted;
    std::uint64_t _lastPostedNumber = 0;
    std::map<TimerId, Timer> _timers;
    TimerId _lastTimerId = 0;
    std::map<WatchId, Watch> _watches;
    WatchId _lastWatchId = 0;
};

}  // namespace lumivo::win32
