#pragma once

#include <windows.h>

namespace lumivo::testing {

// The first window below `window`, at any depth, whose control id is `id`; null when none is.
inline HWND descendantWithId(HWND window, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lp);
            if (GetDlgCtrlID(child) != search->id) return TRUE;
            search->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace lumivo::testing
