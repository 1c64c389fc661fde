#pragma once

#include <windows.h>

#include <functional>

#include "win32/unique_handle.h"

namespace lumivo::win32 {

// Unregisters a thread-pool wait and waits until a callback that is running has returned.
inline void unregisterWaitBlocking(HANDLE wait) noexcept {
    ::UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
}
using UniqueWait = Unique<HANDLE, &unregisterWaitBlocking>;

// Calls `callback` on a thread-pool thread whenever `object` is signalled (the first time only,
// with `once`). The callback must be quick and must not throw; ours only post to the UI loop.
// Once stop() or the destructor has returned, no callback runs any more.
class ThreadPoolWait {
public:
    // Throws std::runtime_error when the wait cannot be registered.
    ThreadPoolWait(HANDLE object, std::function<void()> callback, bool once);
    ThreadPoolWait(const ThreadPoolWait&) = delete;
    ThreadPoolWait& operator=(const ThreadPoolWait&) = delete;

    void stop() noexcept { _wait.reset(); }

private:
    static void CALLBACK _fire(PVOID context, BOOLEAN timedOut);

    std::function<void()> _callback;
    UniqueWait _wait;  // last: stops the callbacks before _callback goes
};

}  // namespace lumivo::win32
