#pragma once

#include <windows.h>

#include <chrono>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/lumivo_process.h"
#include "app/tray_icon.h"

namespace lumivo::testing {

// Opens the tray menu of the shell whose top-level window is `owner`, with the message the
// notification area sends for a right click on the icon (version 4 layout, anchor at x, y).
// Posted: the menu then runs in the owner's own loop, also in another process.
inline void postTrayRightClick(HWND owner, short x = 200, short y = 150) {
    PostMessageW(owner, TrayIcon::kCallbackMessage, MAKEWPARAM(x, y),
                 MAKELPARAM(WM_CONTEXTMENU, TrayIcon::kIconId));
}

// The visible popup menu window ("#32768") of a process, if any.
inline HWND shownPopupMenu(DWORD processId = GetCurrentProcessId()) {
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    EnumWindows(
        [](HWND candidate, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lp);
            wchar_t className[16] = {};
            GetClassNameW(candidate, className, 16);
            DWORD process = 0;
            GetWindowThreadProcessId(candidate, &process);
            if (std::wcscmp(className, L"#32768") != 0 || process != search->processId ||
                !IsWindowVisible(candidate)) {
                return TRUE;
            }
            search->found = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A key press on a window, as the keyboard would deliver it to an open menu.
inline void pressKey(HWND window, UINT key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Chooses an item of the tray menu of the shell whose top-level window is `owner` with the keys
// a user would press on the open menu, then Enter. The right click is repeated until the menu
// opens, since the tray is set up only after the first frame. False when no menu opened.
inline bool chooseFromTrayMenu(HWND owner, std::initializer_list<UINT> keys,
                               DWORD processId = GetCurrentProcessId()) {
    HWND menu = nullptr;
    const bool opened = waitUntil(
        [&] {
            postTrayRightClick(owner);
            return waitUntil([&] { return (menu = shownPopupMenu(processId)) != nullptr; },
                             std::chrono::seconds(2));
        },
        std::chrono::seconds(30));
    if (!opened) return false;
    for (const UINT key : keys) pressKey(menu, key);
    pressKey(menu, VK_RETURN);
    return true;
}

// Ends a running shell the way a user does: "Quit", the last item of its tray menu.
inline bool quitThroughTrayMenu(HWND owner, DWORD processId = GetCurrentProcessId()) {
    return chooseFromTrayMenu(owner, {VK_UP}, processId);  // from no selection to the last item
}

}  // namespace lumivo::testing
