/*
 * Loads a system DLL and looks up its exports, turning each failure into an exception with the
 * system's code.
 */
#include "win32/system_library.h"

#include <stdexcept>
#include <string>

namespace lumivo::win32 {

namespace {

[[noreturn]] void throwLastError(const char* step, const char* subject) {
    // Read before the message is built, since allocating strings may change the last error.
    const DWORD code = ::GetLastError();
    throw std::runtime_error(std::string(step) + subject + " (" + std::to_string(code) + ")");
}

}  // namespace

SystemLibrary::SystemLibrary(const char* file)
    : _module(::LoadLibraryExA(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    if (!_module) throwLastError("Cannot load ", file);
}

ProcAddress SystemLibrary::find(const char* name) const {
    const FARPROC address = ::GetProcAddress(_module.get(), name);
    if (!address) throwLastError("Cannot find ", name);
    // The result holds no reference to the library, so it must not be called after this object is
    // gone.
    return {address};
}

}  // namespace lumivo::win32
