#include "win32/dispatcher.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo::win32 {

namespace {

using Task = std::function<void()>;

// One posted task is waiting; the message carries nothing.
constexpr UINT kMsgRunPosted = WM_APP + 1;
// The timer that looks at the watched objects while a loop other than ours runs. Apart from the
// scheduled timers, whose ids count up from 1.
constexpr UINT_PTR kWatchTimer = ~UINT_PTR{0};
constexpr UINT kWatchTimerMs = 15;
// What one wait can take besides the messages.
constexpr std::size_t kMaxWaitedObjects = MAXIMUM_WAIT_OBJECTS - 1;

std::string withLastError(const char* step) {
    // Read before any string is built, since an allocation could change the last error.
    const DWORD code = ::GetLastError();
    return std::string(step) + " (" + std::to_string(code) + ")";
}

const WindowClass& dispatcherClass(WNDPROC procedure) {
    // Built once, on the first call; the procedure passed by later calls is not looked at.
    static const WindowClass windowClass([&] {
        WNDCLASSEXW description{};
        description.lpfnWndProc = procedure;
        description.lpszClassName = L"LumivoDispatcher";
        return description;
    }());
    return windowClass;
}

UINT timerElapse(std::chrono::milliseconds delay) {
    // Checked before the cast, which would otherwise wrap a long delay into a short one. A
    // negative delay becomes 0: -5 ms gives 0, and 250 ms stays 250.
    if (delay.count() > USER_TIMER_MAXIMUM) {
        throw std::out_of_range("Timer delay beyond what SetTimer can express");
    }
    return static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(delay.count(), 0));
}

std::wstring describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return widen(e.what());
    } catch (...) {
        return L"an exception that is not a std::exception";
    }
}

}  // namespace

Dispatcher::Dispatcher() {
    if (!createBoundWindow(dispatcherClass(&BoundWindow::windowProc), {.parent = HWND_MESSAGE})) {
        throw std::runtime_error(withLastError("Cannot create the dispatcher window"));
    }
}

Dispatcher::~Dispatcher() {
    for (const auto& entry : _timers) {
        ::KillTimer(window(), static_cast<UINT_PTR>(entry.first));
    }
    ::KillTimer(window(), kWatchTimer);
    destroyWindow();
}

void Dispatcher::post(std::function<void()> task) {
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(_postedLock);
        number = ++_lastPostedNumber;
        // Queued before the message is posted: the UI thread could otherwise handle the message
        // first, find nothing and leave the task waiting.
        _posted.push_back({number, std::move(task)});
    }
    if (::PostMessageW(window(), kMsgRunPosted, 0, 0)) return;
    const std::string failure = withLastError("Cannot post a task to the UI thread");
    {
        const std::lock_guard lock(_postedLock);
        // Found by number and not taken from the back, because other threads may have queued tasks
        // since.
        std::erase_if(_posted, [number](const PostedTask& posted) {
            return posted.number == number;
        });
    }
    throw std::runtime_error(failure);
}

TimerId Dispatcher::every(std::chrono::milliseconds period, std::function<void()> task) {
    return startTimer(period, std::move(task), false);
}

TimerId Dispatcher::after(std::chrono::milliseconds delay, std::function<void()> task) {
    return startTimer(delay, std::move(task), true);
}

void Dispatcher::cancel(TimerId id) {
    // An unknown id, or that of a one-shot timer that has fired, is ignored.
    if (_timers.erase(id) > 0) ::KillTimer(window(), static_cast<UINT_PTR>(id));
}

Dispatcher::WatchId Dispatcher::watch(HANDLE object, std::function<void()> task) {
    if (!startWatchTimer()) throw std::runtime_error(withLastError("Cannot start a timer"));
    const WatchId id = ++_lastWatchId;
    _watches[id] = Watch{object, std::make_shared<Task>(std::move(task))};
    return id;
}

void Dispatcher::unwatch(WatchId id) noexcept {
    if (_watches.erase(id) > 0 && _watches.empty()) ::KillTimer(window(), kWatchTimer);
}

void Dispatcher::waitForWork() {
    // Our own wait looks at the objects now: no timer wakes the thread while it is idle.
    ::KillTimer(window(), kWatchTimer);
    std::vector<HANDLE> objects;
    std::vector<WatchId> ids;
    for (const auto& [id, watched] : _watches) {
        if (objects.size() == kMaxWaitedObjects) break;
        objects.push_back(watched.object);
        ids.push_back(id);
    }
    // Those beyond what one wait takes are looked at by the timer's period.
    const DWORD limit = objects.size() < _watches.size() ? kWatchTimerMs : INFINITE;
    const DWORD woken =
        ::MsgWaitForMultipleObjectsEx(static_cast<DWORD>(objects.size()), objects.data(), limit,
                                      QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_FAILED) {
        // A watched handle was closed under its watch: the others are looked at in turns
        // rather than the loop spinning on the failure.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, kWatchTimerMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // The wait has reset the object that woke it, if it resets: its task runs on that alone.
    if (woken < WAIT_OBJECT_0 + objects.size()) runWatch(ids[woken - WAIT_OBJECT_0]);
    runSignalledWatches();
    lookAtWatchesWhileAway();
}

void Dispatcher::lookAtWatchesWhileAway() {
    if (!_watches.empty()) startWatchTimer();
}

bool Dispatcher::startWatchTimer() {
    return ::SetTimer(window(), kWatchTimer, kWatchTimerMs, nullptr) != 0;
}

void Dispatcher::runSignalledWatches() {
    std::vector<WatchId> ids;
    for (const auto& entry : _watches) ids.push_back(entry.first);
    for (const WatchId id : ids) {
        const auto found = _watches.find(id);
        // Unwatched by a task that ran before it.
        if (found == _watches.end()) continue;
        if (::WaitForSingleObject(found->second.object, 0) == WAIT_OBJECT_0) runWatch(id);
    }
}

void Dispatcher::runWatch(WatchId id) {
    const auto found = _watches.find(id);
    if (found == _watches.end()) return;
    // Holding our own reference lets the task unwatch its object while it runs.
    const std::shared_ptr<Task> task = found->second.task;
    try {
        (*task)();
    } catch (...) {
        reportTaskError(std::current_exception());
    }
}

TimerId Dispatcher::startTimer(std::chrono::milliseconds delay, Task task, bool once) {
    const UINT elapse = timerElapse(delay);
    // Ids start at 1 and count up, so a WM_TIMER left over from a cancelled timer does not match a
    // newer one.
    const TimerId id = ++_lastTimerId;
    if (::SetTimer(window(), static_cast<UINT_PTR>(id), elapse, nullptr) == 0) {
        throw std::runtime_error(withLastError("Cannot start a timer"));
    }
    _timers[id] = Timer{std::make_shared<Task>(std::move(task)), once};
    return id;
}

LRESULT Dispatcher::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A task's errors go to the task error hook, not to the window's guard.
    try {
        switch (message) {
            case kMsgRunPosted:
                runNextPosted();
                return 0;
            case WM_TIMER:
                if (wParam == kWatchTimer) {
                    runSignalledWatches();
                } else {
                    fireTimer(static_cast<TimerId>(wParam));
                }
                return 0;
            default:
                return defaultHandling(message, wParam, lParam);
        }
    } catch (...) {
        reportTaskError(std::current_exception());
        return 0;
    }
}

void Dispatcher::runNextPosted() {
    Task task;
    {
        const std::lock_guard lock(_postedLock);
        // A message that someone else posted finds nothing more to run than ours did.
        if (_posted.empty()) return;
        // Taken out under the lock but run after it is released, so the task can call post()
        // itself. If it opens a modal loop, the next message finds the next task, not this one
        // again.
        task = std::move(_posted.front().task);
        _posted.pop_front();
    }
    if (task) task();
}

void Dispatcher::fireTimer(TimerId id) {
    const auto found = _timers.find(id);
    if (found == _timers.end()) return;  // cancelled after this WM_TIMER was queued
    // Holding our own reference lets the task cancel its timer while it runs.
    const std::shared_ptr<Task> task = found->second.task;
    // Windows timers repeat, so a one-shot is cancelled before its task runs; a modal loop inside
    // the task could otherwise fire it again. `found` is invalid after this.
    if (found->second.once) cancel(id);
    (*task)();
}

void Dispatcher::reportTaskError(std::exception_ptr error) noexcept {
    try {
        if (onTaskError) {
            onTaskError(error);
            return;
        }
    } catch (...) {
        // A hook that throws has its own error written to the debugger output in place of the
        // task's.
        error = std::current_exception();
    }
    try {
        ::OutputDebugStringW((L"Lumivo: a UI task failed: " + describe(error) + L"\n").c_str());
    } catch (...) {
        ::OutputDebugStringW(L"Lumivo: a UI task failed\n");
    }
}

}  // namespace lumivo::win32
