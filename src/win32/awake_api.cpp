#include "win32/awake_api.h"

#include <stdexcept>
#include <string>
#include <type_traits>

#include "win32/unique_handle.h"

namespace lumivo::win32 {

namespace {

[[noreturn]] void throwLastError(const char* step, const char* subject) {
    const DWORD code = ::GetLastError();
    throw std::runtime_error(std::string(step) + subject + " (" + std::to_string(code) + ")");
}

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

class SystemLibrary {
public:
    // Only System32 is searched, so a planted DLL beside the executable is never picked up.
    explicit SystemLibrary(const char* file)
        : _module(::LoadLibraryExA(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        if (!_module) throwLastError("Cannot load ", file);
    }

    ProcAddress find(const char* name) const {
        const FARPROC address = ::GetProcAddress(_module.get(), name);
        if (!address) throwLastError("Cannot find ", name);
        return {address};
    }

private:
    UniqueModule _module;
};

// Holding the libraries beside the table keeps every address in it valid.
struct SystemAwakeApi {
    SystemLibrary kernel32{"kernel32.dll"};
    SystemLibrary user32{"user32.dll"};
    SystemLibrary ole32{"ole32.dll"};
    AwakeApi api{
        .setThreadExecutionState = kernel32.find("SetThreadExecutionState"),
        .sendInput = user32.find("SendInput"),
        .sleep = kernel32.find("Sleep"),
        .getSystemPowerStatus = kernel32.find("GetSystemPowerStatus"),
        .coTaskMemAlloc = ole32.find("CoTaskMemAlloc"),
        .coTaskMemFree = ole32.find("CoTaskMemFree"),
    };
};

}  // namespace

const AwakeApi& systemAwakeApi() {
    static const SystemAwakeApi system;
    return system.api;
}

}  // namespace lumivo::win32
