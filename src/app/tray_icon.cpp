#include "app/tray_icon.h"

#include <shlwapi.h>

#include <chrono>
#include <iterator>
#include <stdexcept>

#include "app/config.h"
#include "win32/executable_path.h"

namespace lumivo {

namespace {

using namespace std::chrono_literals;

// Explorer may need a minute or two at sign-in before it takes icons.
constexpr auto kRetryPeriod = 2s;
constexpr int kRetryAttempts = 60;

UINT taskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// Each installation gets its own GUID, and a moved installation a new one: the shell refuses a
// GUID that an executable at another path has used.
GUID guidForExecutable(const Path& executable) {
    std::wstring key = executable.native();
    CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    GUID guid{};
    const HRESULT hashed = HashData(reinterpret_cast<BYTE*>(key.data()),
                                    static_cast<DWORD>(key.size() * sizeof(wchar_t)),
                                    reinterpret_cast<BYTE*>(&guid), sizeof guid);
    if (FAILED(hashed)) throw std::runtime_error("Cannot derive the tray icon's GUID");
    // Version 8 (application-defined) in the RFC 4122 variant.
    guid.Data3 = static_cast<unsigned short>((guid.Data3 & 0x0FFF) | 0x8000);
    guid.Data4[0] = static_cast<unsigned char>((guid.Data4[0] & 0x3F) | 0x80);
    return guid;
}

const GUID& iconGuid() {
    static const GUID guid = guidForExecutable(win32::executablePath());
    return guid;
}

}  // namespace

TrayIcon::TrayIcon(HWND owner, Scheduler& scheduler, ImageSource image, std::wstring tooltip,
                   ShellNotify notify)
    : _owner(owner),
      _scheduler(scheduler),
      _imageSource(std::move(image)),
      _tooltip(std::move(tooltip)),
      _notify(notify),
      _image(_imageSource(GetDpiForWindow(owner))) {
    _add();
}

TrayIcon::~TrayIcon() {
    if (!_added) return;
    NOTIFYICONDATAW data = identity(_owner);
    _notify(NIM_DELETE, &data);
}

void TrayIcon::setMenu(TrayMenu menu) { _menu.emplace(std::move(menu)); }

NOTIFYICONDATAW TrayIcon::identity(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = kIconId;
    data.uFlags = NIF_GUID;
    data.guidItem = iconGuid();
    return data;
}

NOTIFYICONDATAW TrayIcon::_describe(UINT flags) const {
    NOTIFYICONDATAW data = identity(_owner);
    data.uFlags |= flags;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = _image.get();
    _tooltip.copy(data.szTip, std::size(data.szTip) - 1);
    return data;
}

void TrayIcon::_add() {
    if (_tryAdd()) {
        _retry.reset();
        return;
    }
    if (_retry) return;
    _retriesLeft = kRetryAttempts;
    _retry = ScheduledTimer(_scheduler, _scheduler.every(kRetryPeriod, [this] { _retryAdd(); }));
}

void TrayIcon::_retryAdd() {
    if (_tryAdd() || --_retriesLeft == 0) _retry.reset();
}

bool TrayIcon::_tryAdd() {
    // Clears what a crashed run left, and an add that timed out yet went through.
    NOTIFYICONDATAW stale = identity(_owner);
    _notify(NIM_DELETE, &stale);
    // With version 4 the standard tooltip needs NIF_SHOWTIP.
    NOTIFYICONDATAW data = _describe(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    _added = _notify(NIM_ADD, &data) != FALSE;
    if (_added) {
        data.uVersion = NOTIFYICON_VERSION_4;
        _notify(NIM_SETVERSION, &data);
    }
    return _added;
}

void TrayIcon::setImage(ImageSource image) {
    win32::UniqueIcon drawn = image(GetDpiForWindow(_owner));
    _imageSource = std::move(image);
    std::swap(_image, drawn);
    _modify(NIF_ICON);
}

void TrayIcon::setTooltip(std::wstring tooltip) {
    _tooltip = std::move(tooltip);
    _modify(NIF_TIP | NIF_SHOWTIP);
}

void TrayIcon::_reloadImage(UINT dpi) {
    win32::UniqueIcon image = _imageSource(dpi);
    std::swap(_image, image);
    _modify(NIF_ICON);
}

void TrayIcon::_modify(UINT flags) {
    if (!_added) return;
    NOTIFYICONDATAW data = _describe(flags);
    _notify(NIM_MODIFY, &data);
}

void TrayIcon::showBalloon(const std::wstring& text) {
    if (!_added) return;
    NOTIFYICONDATAW data = _describe(NIF_INFO);
    text.copy(data.szInfo, std::size(data.szInfo) - 1);
    std::wstring(AppConfig::windowTitle).copy(data.szInfoTitle, std::size(data.szInfoTitle) - 1);
    // The program's own icon rather than one of the shell's stock ones.
    data.dwInfoFlags = NIIF_USER | NIIF_RESPECT_QUIET_TIME;
    data.hBalloonIcon = _image.get();
    _notify(NIM_MODIFY, &data);
}

bool TrayIcon::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallbackMessage) {
        switch (LOWORD(lParam)) {
            case WM_LBUTTONDOWN:
                if (onLeftButtonDown) onLeftButtonDown();
                break;
            case NIN_BALLOONUSERCLICK:
                if (onBalloonClick) onBalloonClick();
                break;
            case WM_CONTEXTMENU:
                _showMenu(
                    POINT{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))});
                break;
        }
        return true;
    }
    if (message == taskbarCreatedMessage() && message != 0) {
        // Explorer started again and knows no icons.
        _added = false;
        _add();
        return true;
    }
    if (message == WM_DPICHANGED) {
        _reloadImage(LOWORD(wParam));
        return false;
    }
    if (message == WM_COMMAND) return _handleMenuCommand(wParam, lParam);
    return false;
}

void TrayIcon::_showMenu(POINT anchor) {
    if (!_menu) return;
    // Without the owner in the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(_owner);
    const UINT alignment = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const UINT direction = _menu->rightToLeft() ? TPM_LAYOUTRTL : 0;
    TrackPopupMenuEx(_menu->handle(), alignment | direction | TPM_RIGHTBUTTON, anchor.x, anchor.y,
                     _owner, nullptr);
    // Makes the task switch complete, so the next right click opens the menu again.
    PostMessageW(_owner, WM_NULL, 0, 0);
}

bool TrayIcon::_handleMenuCommand(WPARAM wParam, LPARAM lParam) {
    // Menus send notification code 0 and no control handle.
    if (HIWORD(wParam) != 0 || lParam != 0 || !_menu) return false;
    const std::string* key = _menu->keyOf(LOWORD(wParam));
    if (!key) return false;
    // The handler may end the program and this icon with it: nothing here is used afterwards.
    const std::string chosen = *key;
    const auto handler = onMenuItemClick;
    if (handler) handler(chosen);
    return true;
}

}  // namespace lumivo
