#include "win32/dispatcher.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo::win32 {

namespace {

using Task = std::function<void()>;

// One for each posted task. It carries nothing: any program on the desktop can post it too, so
// one of theirs runs the oldest waiting task a little early, or nothing at all.
constexpr UINT kMsgRunPosted = WM_APP + 1;

std::string withLastError(const char* step) {
    const DWORD code = ::GetLastError();
    return std::string(step) + " (" + std::to_string(code) + ")";
}

const WindowClass& dispatcherClass(WNDPROC procedure) {
    static const WindowClass windowClass([&] {
        WNDCLASSEXW description{};
        description.lpfnWndProc = procedure;
        description.lpszClassName = L"LumivoDispatcher";
        return description;
    }());
    return windowClass;
}

UINT timerElapse(std::chrono::milliseconds delay) {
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
    const WindowClass& windowClass = dispatcherClass(&Dispatcher::windowProc);
    _window.reset(::CreateWindowExW(0, windowClass.name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, windowClass.instance(), nullptr));
    if (!_window) throw std::runtime_error(withLastError("Cannot create the dispatcher window"));
    ::SetWindowLongPtrW(_window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Dispatcher::~Dispatcher() {
    for (const auto& entry : _timers) {
        ::KillTimer(_window.get(), static_cast<UINT_PTR>(entry.first));
    }
    _window.reset();
}

void Dispatcher::post(std::function<void()> task) {
    // Posted under the lock, so that a refusal takes back this task and no other thread's.
    const std::lock_guard<std::mutex> lock(_postedGuard);
    _posted.push_back(std::move(task));
    if (!::PostMessageW(_window.get(), kMsgRunPosted, 0, 0)) {
        const std::string failure = withLastError("Cannot post a task to the UI thread");
        _posted.pop_back();
        throw std::runtime_error(failure);
    }
}

std::optional<Task> Dispatcher::takePostedTask() {
    const std::lock_guard<std::mutex> lock(_postedGuard);
    if (_posted.empty()) return std::nullopt;
    Task task = std::move(_posted.front());
    _posted.pop_front();
    return task;
}

TimerId Dispatcher::every(std::chrono::milliseconds period, std::function<void()> task) {
    return startTimer(period, std::move(task), false);
}

TimerId Dispatcher::after(std::chrono::milliseconds delay, std::function<void()> task) {
    return startTimer(delay, std::move(task), true);
}

void Dispatcher::cancel(TimerId id) {
    if (_timers.erase(id) > 0) ::KillTimer(_window.get(), static_cast<UINT_PTR>(id));
}

TimerId Dispatcher::startTimer(std::chrono::milliseconds delay, Task task, bool once) {
    const UINT elapse = timerElapse(delay);
    const TimerId id = ++_lastTimerId;
    if (::SetTimer(_window.get(), static_cast<UINT_PTR>(id), elapse, nullptr) == 0) {
        throw std::runtime_error(withLastError("Cannot start a timer"));
    }
    _timers[id] = Timer{std::make_shared<Task>(std::move(task)), once};
    return id;
}

LRESULT CALLBACK Dispatcher::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Dispatcher*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    // Nothing thrown may unwind into the system's code that called us.
    try {
        return self->handleMessage(window, message, wParam, lParam);
    } catch (...) {
        self->reportTaskError(std::current_exception());
        return 0;
    }
}

LRESULT Dispatcher::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMsgRunPosted:
            if (const auto task = takePostedTask()) (*task)();
            return 0;
        case WM_TIMER:
            fireTimer(static_cast<TimerId>(wParam));
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

void Dispatcher::fireTimer(TimerId id) {
    const auto found = _timers.find(id);
    if (found == _timers.end()) return;  // cancelled after this WM_TIMER was queued
    // Holding our own reference lets the task cancel its timer while it runs.
    const std::shared_ptr<Task> task = found->second.task;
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
        error = std::current_exception();
    }
    try {
        ::OutputDebugStringW((L"Lumivo: a UI task failed: " + describe(error) + L"\n").c_str());
    } catch (...) {
        ::OutputDebugStringW(L"Lumivo: a UI task failed\n");
    }
}

}  // namespace lumivo::win32
