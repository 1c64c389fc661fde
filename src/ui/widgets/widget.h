#pragma once

#include <windows.h>

#include <string>

#include "win32/bound_window.h"

namespace lumivo {

namespace win32 {
class WindowClass;
}

// The UI state flags (UISF_*) after a WM_UPDATEUISTATE change, whose wParam is `change`. Windows
// keeps these for every window; Wine does not, so the page and its controls keep their own.
WORD withUiStateChange(WORD state, WPARAM change);

// Base of the page's child-window controls: a real window (focus, tests and screen readers see
// it) placed in 96-DPI units and scaled in exactly one place.
class Widget : public win32::BoundWindow {
public:
    int id() const { return GetDlgCtrlID(_window.get()); }

    // Moves the control to bounds96 (logical pixels in its parent) at the parent's dpi.
    void place(RECT bounds96, UINT dpi);
    void setEnabled(bool enabled);
    bool isEnabled() const { return IsWindowEnabled(_window.get()) != FALSE; }
    // What a screen reader says about the control besides its name ("Managed by your
    // organization"); blank: nothing. Readers are told when it changes.
    void setDescription(const std::wstring& description);
    const std::wstring& description() const { return _description; }

protected:
    Widget() : BoundWindow(AfterError::defaultHandling) {}
    UINT dpi() const { return _dpi; }
    RECT bounds96() const { return _bounds96; }

    // A class description whose window procedure hands messages to handleMessage.
    static WNDCLASSEXW describeClass(const wchar_t* name);
    // Creates the control's window (WS_CHILD and WS_CLIPSIBLINGS are added) bound to this object
    // until the window or the object goes away. Throws when Windows refuses.
    void createWindow(const win32::WindowClass& windowClass, HWND parent, int id, DWORD style,
                      DWORD exStyle = 0);
    // Messages of the control's window, after its painting and UI state. Whatever it throws is
    // caught at the window procedure. A handler may destroy this object (a callback can close a
    // dialog): after such a call it must return without touching a member.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Draws the whole control; called flicker-free through a back buffer for WM_PAINT, and
    // directly for WM_PRINTCLIENT (dialog barriers take pictures of the page that way).
    virtual void paint(HDC dc) = 0;
    // The window whose accessible object speaks for the control.
    virtual HWND accessibleWindow() const { return window(); }

    // Paints what the parent shows behind the control into dc, for shapes that are not
    // rectangles and for translucent fills.
    void paintParentBackground(HDC dc) const;
    // Moves dc's origin so that a Painter draws in the parent's 96-DPI coordinates, where
    // bounds96() covers exactly the control's pixels. Save and restore the DC around it.
    void useParentCoordinates(HDC dc) const;
    // A press of something clickable: takes focus and the mouse; false (nothing taken) while
    // disabled. endPressInside() ends it and tells whether the button went up inside the control.
    bool beginPress();
    bool endPressInside(LPARAM mouseUp);
    // Windows hides focus rectangles until the keyboard is used.
    bool showsFocusCues() const;
    RECT clientRect() const;
    void invalidate() const;

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) final;

    UINT _dpi = 96;
    RECT _bounds96{};
    WORD _uiState = 0;  // inherited from the parent at creation
    std::wstring _description;
};

}  // namespace lumivo
