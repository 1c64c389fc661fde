#pragma once

#include <windows.h>

#include <vector>

namespace lumivo::testing {

// A page fixture driven from the keyboard alone, through the dialog manager as the program's
// message loop runs it.
template <class PageTest>
class KeyboardDriven : public PageTest {
protected:
    void openFocusedPage() {
        this->openPage();
        SetForegroundWindow(this->host.get());
        this->page->focusFirstControl();
        _lastFocus = GetFocus();
    }

    // A key pressed and released on the focused control, delivered as the program's loop does.
    void press(UINT key, bool shift = false) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        keepTheKeyboard();
        const HWND target = GetFocus();
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        runLoop();
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        if (GetFocus()) _lastFocus = GetFocus();
    }

    // Other test programs on the shared display may activate their windows between two keys;
    // the keyboard goes back to the control this page last gave it to.
    void keepTheKeyboard() {
        if (GetActiveWindow() == this->host.get() && GetFocus()) return;
        SetForegroundWindow(this->host.get());
        SetActiveWindow(this->host.get());
        if (_lastFocus && IsWindow(_lastFocus)) SetFocus(_lastFocus);
    }

    void runLoop() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (this->page->handleDialogMessage(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Puts the keyboard on a control, as a click or an earlier key would have.
    void focus(HWND control) {
        SetFocus(control);
        _lastFocus = GetFocus();
    }

    // The control id of the focused window; a field's text area has the field's id.
    int focusedId() const { return GetDlgCtrlID(GetFocus()); }

    std::vector<int> walk(int steps, bool backwards) {
        std::vector<int> visited;
        for (int i = 0; i < steps; ++i) {
            press(VK_TAB, backwards);
            visited.push_back(focusedId());
        }
        return visited;
    }

    HWND _lastFocus = nullptr;

    bool showsFocusCues(int id) const {
        return (SendMessageW(this->control(id), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
    }
};

}  // namespace lumivo::testing
