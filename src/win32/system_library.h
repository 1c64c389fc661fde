#pragma once

#include <windows.h>

#include <type_traits>

#include "win32/unique_handle.h"

namespace lumivo::win32 {

// An export's address, converted to whichever function pointer type it is assigned to.
struct ProcAddress {
    FARPROC address;

    template <class Function>
    requires std::is_function_v<std::remove_pointer_t<Function>>
    operator Function() const {
        // void(*)() is the neutral function pointer type: the detour marks the cast as intended.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    }
};

// A DLL of Windows loaded at run time rather than imported, so that the process pays for it (and
// for what it pulls in) only once a feature needs it. Only System32 is searched, so a planted
// DLL beside the executable is never picked up. The library stays loaded while this lives.
class SystemLibrary {
public:
    // Throws std::runtime_error naming the library and the system's error code.
    explicit SystemLibrary(const char* file);

    // Throws std::runtime_error naming the export and the system's error code.
    ProcAddress find(const char* name) const;

private:
    UniqueModule _module;
};

}  // namespace lumivo::win32
