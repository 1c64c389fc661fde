#pragma once

#include <windows.h>
// The roles and states the facts are given in.
#include <ole2.h>
#include <oleacc.h>

#include <functional>
#include <optional>
#include <string>

namespace lumivo {

// What a control tells a screen reader about itself. Whatever is left out (focus, location,
// children, the unavailable state of a disabled window) comes from Windows' standard object.
struct AccessibleFacts {
    LONG role{};  // ROLE_SYSTEM_*
    std::wstring name{};
    std::wstring description{};
    std::wstring defaultAction{};         // empty: none
    std::optional<std::wstring> value{};  // none: the standard object's
    LONG state{};                         // STATE_SYSTEM_* bits added to the standard ones
};

// Answers the messages that give window an accessible object of its own, and returns nullopt
// for every other message. describe is asked at each question, so the answers follow the
// control; doDefault runs when a screen reader asks for the default action, posted, so that the
// reader's call returns before the action opens anything.
std::optional<LRESULT> answerAccessibility(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           const std::function<AccessibleFacts()>& describe,
                                           const std::function<void()>& doDefault);

// How many of these objects are alive, for tests that check none is leaked.
long liveAccessibleObjects();

}  // namespace lumivo
