#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/unique_handle.h"

namespace lumivo {

// One line of the tray's context menu: an item the user can choose, known by its key, with what
// choosing it does; or a separator (no key).
struct TrayMenuItem {
    std::string key;
    std::wstring label;
    std::function<void()> action;

    static TrayMenuItem separator() { return {}; }
    bool isSeparator() const { return key.empty(); }
};

// The items as a Win32 popup menu. Choosing an item sends its owner WM_COMMAND with the item's
// command id, which keyOf() turns back into the key.
class TrayMenu {
public:
    // Throws std::runtime_error when Windows cannot build the menu.
    explicit TrayMenu(std::vector<TrayMenuItem> items);

    HMENU handle() const { return _menu.get(); }
    // Made in a language written right to left: the menu opens mirrored.
    bool rightToLeft() const { return _rightToLeft; }
    const std::vector<TrayMenuItem>& items() const { return _items; }

    // The key of the item behind a command id, or nullptr when the id is none of ours.
    const std::string* keyOf(UINT commandId) const;

private:
    // Well clear of the ids that controls use, so that a control's notification is never taken
    // for a menu choice.
    static constexpr UINT kFirstCommandId = 0x7100;

    std::vector<TrayMenuItem> _items;
    win32::UniqueMenu _menu;
    bool _rightToLeft;
};

}  // namespace lumivo
