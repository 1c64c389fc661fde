#pragma once

#include <windows.h>

namespace lumivo::win32 {

// A registered window class of this executable, unregistered again when the owner goes away.
// Outlive every window of the class: Windows refuses to unregister a class still in use.
class WindowClass {
public:
    // cbSize and hInstance are filled in; the rest of the description is the caller's.
    explicit WindowClass(WNDCLASSEXW description);
    ~WindowClass();
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

    // For CreateWindowExW's class name argument.
    LPCWSTR name() const { return MAKEINTATOM(_atom); }
    HINSTANCE instance() const { return _instance; }

private:
    HINSTANCE _instance;
    ATOM _atom;
};

}  // namespace lumivo::win32
