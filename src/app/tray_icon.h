#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>

#include "app/tray_menu.h"
#include "core/ports/scheduler.h"
#include "win32/unique_handle.h"

namespace lumivo {

// The program's icon in the notification area, with its context menu. It keeps itself there:
// it is added again when Explorer restarts, retried for a while when Explorer is not ready yet
// (at sign-in), and redrawn at the new size when the DPI changes. An icon that a crashed run
// left behind is removed before the first add.
//
// The owner must be a top-level window (only those hear of an Explorer restart) and forward its
// messages to handleMessage().
class TrayIcon {
public:
    using ShellNotify = decltype(&::Shell_NotifyIconW);

    // The owner receives this with the icon's mouse events (NOTIFYICON_VERSION_4 layout).
    static constexpr UINT kCallbackMessage = WM_APP + 0x10;
    static constexpr UINT kIconId = 1;

    // The icon's picture at the small-icon size of a DPI; asked again when the DPI changes.
    using ImageSource = std::function<win32::UniqueIcon(UINT dpi)>;

    // Adds the icon at once when Explorer takes it, otherwise keeps trying in the background.
    // `notify` is the shell's entry point; tests wrap it to act as an Explorer that is not ready.
    // Throws std::runtime_error when the picture cannot be made.
    TrayIcon(HWND owner, Scheduler& scheduler, ImageSource image, std::wstring tooltip,
             ShellNotify notify = &::Shell_NotifyIconW);
    // Removes the icon from the notification area.
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Raises a balloon on the icon with `text`, in place of any balloon still shown. It waits
    // while the user has asked for quiet (Focus Assist, quiet hours). Without the icon, nothing.
    void showBalloon(const std::wstring& text);

    // Shows another picture, or the same one drawn again (the taskbar's colours changed).
    // Throws std::runtime_error when the picture cannot be made; the icon keeps its old one.
    void setImage(ImageSource image);
    // At most the tooltip's 127 characters are shown.
    void setTooltip(std::wstring tooltip);

    // The menu shown on a right click (or the menu key) on the icon.
    void setMenu(TrayMenu menu);

    // Takes the owner's messages that belong to the tray; true when the message was consumed.
    // WM_DPICHANGED is looked at but left to the owner as well.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // How the shell knows this program's icon: a GUID derived from the executable's path (the
    // shell binds a GUID to the path that first used it) plus owner and id for shells that go
    // by those. Fills cbSize, hWnd, uID, uFlags = NIF_GUID and guidItem.
    static NOTIFYICONDATAW identity(HWND owner);

    std::function<void()> onLeftButtonDown;
    std::function<void()> onBalloonClick;
    std::function<void(const std::string& key)> onMenuItemClick;

private:
    NOTIFYICONDATAW _describe(UINT flags) const;
    void _add();
    bool _tryAdd();
    void _retryAdd();
    void _reloadImage(UINT dpi);
    void _modify(UINT flags);
    void _showMenu(POINT anchor);
    bool _handleMenuCommand(WPARAM wParam, LPARAM lParam);

    HWND _owner;
    Scheduler& _scheduler;
    ImageSource _imageSource;
    std::wstring _tooltip;
    ShellNotify _notify;
    win32::UniqueIcon _image;
    std::optional<TrayMenu> _menu;
    bool _added = false;
    ScheduledTimer _retry;
    int _retriesLeft = 0;
};

}  // namespace lumivo
