#pragma once

#include <windows.h>

#include "win32/unique_handle.h"

namespace lumivo {

// Base of the page's child-window controls: a real window (focus, tests and screen readers see
// it) placed in 96-DPI units and scaled in exactly one place.
class Widget {
public:
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    HWND window() const { return _window.get(); }
    int id() const { return GetDlgCtrlID(_window.get()); }

    // Moves the control to bounds96 (logical pixels in its parent) at the parent's dpi.
    void place(RECT bounds96, UINT dpi);
    void setEnabled(bool enabled);
    bool isEnabled() const { return IsWindowEnabled(_window.get()) != FALSE; }

protected:
    Widget() = default;
    UINT dpi() const { return _dpi; }
    win32::UniqueWindow _window;

private:
    UINT _dpi = 96;
};

}  // namespace lumivo
