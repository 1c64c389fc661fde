#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tray_icon.h"
#include "app/tray_menu.h"
#include "core/ports/scheduler.h"

namespace lumivo {

// The program's place in the notification area: the icon, and a menu whose items carry their
// own actions. The items work before the icon is there and without it (the tray is optional).
class TrayController {
public:
    explicit TrayController(std::vector<TrayMenuItem> items);
    ~TrayController();
    TrayController(const TrayController&) = delete;
    TrayController& operator=(const TrayController&) = delete;

    // Puts the icon in the notification area for `owner`, a top-level window that forwards its
    // messages to handleMessage(), with the latest picture and tooltip set. Without a picture
    // there is no icon; the rest goes on.
    void showIcon(HWND owner, Scheduler& scheduler);
    void removeIcon();

    // The menu's items, now or once the icon is there: after a change of language.
    void setItems(std::vector<TrayMenuItem> items);
    // What the icon shows, now or once it is there.
    void setImage(TrayIcon::ImageSource image);
    void setTooltip(const std::wstring& tooltip);
    // True when the message belonged to the tray and was consumed.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Runs the action of the item with this key; an unknown key does nothing.
    void choose(const std::string& key);

    // A balloon on the icon, when there is one; see TrayIcon::showBalloon().
    void showBalloon(const std::wstring& text);

    // A left click on the icon.
    std::function<void()> onIconPressed;
    // A click on a balloon the icon showed.
    std::function<void()> onBalloonClicked;

    // The shell's entry point, which tests stand in for; read when the icon is shown.
    TrayIcon::ShellNotify shellNotify = &::Shell_NotifyIconW;

private:
    std::vector<TrayMenuItem> _items;
    TrayIcon::ImageSource _image;
    std::wstring _tooltip;
    std::unique_ptr<TrayIcon> _icon;
};

}  // namespace lumivo
