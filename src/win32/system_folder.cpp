/*
 * Asks Windows for the system folder in two calls, the first only for the buffer size.
 */
#include "win32/system_folder.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace lumivo::win32 {

Path systemFolder() {
    const UINT size = ::GetSystemDirectoryW(nullptr, 0);
    std::wstring folder(size, L'\0');
    const UINT length = size == 0 ? 0 : ::GetSystemDirectoryW(folder.data(), size);
    // That size counts the terminating zero, so a complete second answer is shorter than it.
    if (length == 0 || length >= size) {
        throw std::runtime_error("Cannot find the system folder (" +
                                 std::to_string(::GetLastError()) + ")");
    }
    folder.resize(length);
    return folder;
}

}  // namespace lumivo::win32
