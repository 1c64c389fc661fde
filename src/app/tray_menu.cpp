#include "app/tray_menu.h"

#include <stdexcept>
#include <string>

#include "core/i18n/translation.h"

namespace lumivo {

namespace {

[[noreturn]] void throwLastError(const char* step) {
    throw std::runtime_error(std::string(step) + " (" + std::to_string(GetLastError()) + ")");
}

}  // namespace

TrayMenu::TrayMenu(std::vector<TrayMenuItem> items)
    : _items(std::move(items)),
      _menu(CreatePopupMenu()),
      _rightToLeft(languageInUse().rightToLeft) {
    if (!_menu) throwLastError("Cannot create the tray menu");
    // In a language written right to left the items read from the right, as Windows' own do.
    const UINT direction = _rightToLeft ? MFT_RIGHTORDER | MFT_RIGHTJUSTIFY : 0;
    for (UINT index = 0; index < _items.size(); ++index) {
        const TrayMenuItem& item = _items[index];
        const BOOL appended =
            item.isSeparator()
                ? AppendMenuW(_menu.get(), MF_SEPARATOR | MF_DISABLED, 0, nullptr)
                : AppendMenuW(_menu.get(), MF_STRING | direction, kFirstCommandId + index,
                              item.label.c_str());
        if (!appended) throwLastError("Cannot fill the tray menu");
    }
}

// The pointer leads into _items, so it must not be used once this menu is gone.
const std::string* TrayMenu::keyOf(UINT commandId) const {
    // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
    // id.
    if (commandId < kFirstCommandId || commandId - kFirstCommandId >= _items.size()) {
        return nullptr;
    }
    const TrayMenuItem& item = _items[commandId - kFirstCommandId];
    return item.isSeparator() ? nullptr : &item.key;
}

}  // namespace lumivo
