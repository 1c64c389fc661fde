#pragma once

#include <windows.h>

#include "win32/unique_handle.h"

namespace lumivo::win32 {

class WindowClass;

// Base of every window whose messages an object handles. The object is bound to its window from
// WM_NCCREATE to WM_NCDESTROY and owns the handle in between; whatever a handler throws is
// reported and never unwinds into the system's code that called the window procedure.
class BoundWindow {
public:
    BoundWindow(const BoundWindow&) = delete;
    BoundWindow& operator=(const BoundWindow&) = delete;

    HWND window() const { return _window.get(); }

protected:
    // What a message whose handler threw answers.
    enum class AfterError { answerZero, defaultHandling };

    explicit BoundWindow(AfterError afterError = AfterError::answerZero)
        : _afterError(afterError) {}
    // The derived parts are gone by now: the window is unbound before it is destroyed, so the
    // messages of its destruction get default handling. A class whose handlers must see those
    // messages calls destroyWindow() in its own destructor.
    virtual ~BoundWindow();

    // For the class description of every class whose windows bind this way.
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    struct Creation {
        DWORD exStyle = 0;
        const wchar_t* title = L"";
        DWORD style = 0;
        RECT bounds{};
        HWND parent = nullptr;
        HMENU menuOrId = nullptr;
    };
    // Creates the window bound to this object; false (GetLastError() says why) when Windows
    // refuses. Handlers of the creation messages already see window().
    bool createBoundWindow(const WindowClass& windowClass, const Creation& creation);
    // Destroys the window while the object can still hear of it.
    void destroyWindow() { _window.reset(); }

    // The window's messages. A handler may destroy this object (a callback can close a dialog):
    // after such a call it must return without touching a member.
    virtual LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

    UniqueWindow _window;

private:
    AfterError _afterError;
};

}  // namespace lumivo::win32
