// Stands in for a program that the update starts, or for one planted where a search would find
// it first: notes that it ran in a file beside itself, its own name with ".ran" added, and ends.
#include <windows.h>

#include <string>

#include "win32/unique_handle.h"

int wmain() {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return 1;
    path.resize(length);
    const HANDLE marker = ::CreateFileW((path + L".ran").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE) return 1;
    const lumivo::win32::UniqueHandle closing(marker);
    return 0;
}
