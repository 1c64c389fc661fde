/*
 * Ties a registered wait to this object: Windows gets `this` as context, and _fire() turns it back
 * into the object to run its callback.
 */
#include "win32/thread_pool_wait.h"

#include <stdexcept>
#include <string>

namespace lumivo::win32 {

ThreadPoolWait::ThreadPoolWait(HANDLE object, std::function<void()> callback, bool once)
    : _callback(std::move(callback)) {
    // An object already signalled can fire before the constructor returns, so _callback has to be
    // set by now.
    HANDLE wait = nullptr;
    const ULONG flags = WT_EXECUTEINWAITTHREAD | (once ? WT_EXECUTEONLYONCE : 0);
    if (!::RegisterWaitForSingleObject(&wait, object, &ThreadPoolWait::_fire, this, INFINITE,
                                       flags)) {
        throw std::runtime_error("Cannot wait for a handle (" + std::to_string(::GetLastError()) +
                                 ")");
    }
    _wait.reset(wait);
}

// Runs on the wait thread itself. The callback must not call stop(), which would wait for that
// very callback to return.
void CALLBACK ThreadPoolWait::_fire(PVOID context, BOOLEAN) {
    // Nothing may unwind into the thread pool.
    try {
        static_cast<ThreadPoolWait*>(context)->_callback();
    } catch (...) {
        ::OutputDebugStringW(L"Lumivo: a thread-pool wait callback failed\n");
    }
}

}  // namespace lumivo::win32
