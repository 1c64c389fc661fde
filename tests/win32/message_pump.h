#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace lumivo::win32::testing {

// Runs the calling thread's message loop until done() holds or the limit has passed.
// Returns whether done() held. The limit only bounds a hang: on a loaded machine under Wine a
// window or a process can take seconds to answer, so it is generous.
template <class Condition>
bool pumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + limit;
    while (!done()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) return false;
        MSG message;
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
            continue;
        }
        const auto wait = std::min<std::chrono::milliseconds::rep>(left.count(), 10);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait), QS_ALLINPUT);
    }
    return true;
}

// Runs what the thread's queue holds now (posted messages, input, paints) without waiting.
inline void drainMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Runs the loop for the whole duration, for checks that something does not happen.
inline void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
}

}  // namespace lumivo::win32::testing
