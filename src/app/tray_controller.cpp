/*
 * Keeps the tray's menu items, picture and tooltip whether or not an icon exists, and passes
 * changes on when there is one. The picture must be set before `showIcon`, which builds the icon
 * from this stored state. Window messages are handed to the icon, whose callbacks report clicks; a
 * menu choice arrives as a key that `choose` looks up in `_items`.
 */
#include "app/tray_controller.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/tray_icon.h"

namespace lumivo {

TrayController::TrayController(std::vector<TrayMenuItem> items) : _items(std::move(items)) {}

TrayController::~TrayController() = default;

void TrayController::showIcon(HWND owner, Scheduler& scheduler) {
    try {
        // Thrown inside the try, so a missing picture ends like other failures: logged, with no
        // icon.
        if (!_image) throw std::logic_error("The tray icon has no picture to show");
        _icon = std::make_unique<TrayIcon>(owner, scheduler, _image, _tooltip, shellNotify);
        _icon->onLeftButtonDown = [this] {
            // Tested at each click, so the handler may be set or replaced after the icon is shown.
            if (onIconPressed) onIconPressed();
        };
        _icon->onBalloonClick = [this] {
            if (onBalloonClicked) onBalloonClicked();
        };
        _icon->onMenuItemClick = [this](const std::string& key) { choose(key); };
        _icon->setMenu(TrayMenu(_items));
    } catch (const std::exception& error) {
        // The window and the hotkey work without the tray.
        _icon.reset();
        OutputDebugStringA(error.what());
    }
}

void TrayController::setItems(std::vector<TrayMenuItem> items) {
    _items = std::move(items);
    if (!_icon) return;
    try {
        _icon->setMenu(TrayMenu(_items));
    } catch (const std::exception& error) {
        // The icon keeps the menu it has.
        OutputDebugStringA(error.what());
    }
}

void TrayController::setImage(TrayIcon::ImageSource image) {
    _image = std::move(image);
    if (!_icon) return;
    try {
        _icon->setImage(_image);
    } catch (const std::exception& error) {
        // The icon keeps the picture it has.
        OutputDebugStringA(error.what());
    }
}

void TrayController::setTooltip(const std::wstring& tooltip) {
    _tooltip = tooltip;
    if (_icon) _icon->setTooltip(tooltip);
}

void TrayController::showBalloon(const std::wstring& text) {
    // Without an icon the text is dropped, not kept for a later one.
    if (_icon) _icon->showBalloon(text);
}

void TrayController::removeIcon() { _icon.reset(); }

bool TrayController::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return _icon && _icon->handleMessage(message, wParam, lParam);
}

void TrayController::choose(const std::string& key) {
    // Separators are skipped even if their key matches; of two items sharing a key, the first
    // wins.
    const auto item = std::find_if(_items.begin(), _items.end(), [&](const TrayMenuItem& candidate) {
        return !candidate.isSeparator() && candidate.key == key;
    });
    // Copied: an action may end the program, and this controller with it.
    if (item == _items.end() || !item->action) return;
    const std::function<void()> action = item->action;
    action();
}

}  // namespace lumivo
