/*
 * Registers a window class for this executable on construction and unregisters it by its atom on
 * destruction.
 */
#include "win32/window_class.h"

#include <stdexcept>
#include <string>

namespace lumivo::win32 {

WindowClass::WindowClass(WNDCLASSEXW description) : _instance(::GetModuleHandleW(nullptr)) {
    description.cbSize = sizeof description;
    description.hInstance = _instance;
    _atom = ::RegisterClassExW(&description);
    // Throwing from the constructor keeps the destructor from running, so an atom of 0 is never
    // unregistered.
    if (_atom == 0) {
        throw std::runtime_error("Cannot register window class (" +
                                 std::to_string(::GetLastError()) + ")");
    }
}

WindowClass::~WindowClass() { ::UnregisterClassW(name(), _instance); }

}  // namespace lumivo::win32
