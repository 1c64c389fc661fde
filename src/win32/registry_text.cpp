/*
 * Reads a registry string in two calls, one for its size and one for its data.
 */
#include "win32/registry_text.h"

#include <cwchar>
#include <utility>

namespace lumivo::win32 {

LSTATUS readRegistryText(HKEY key, const wchar_t* name, std::wstring& text) {
    DWORD size = 0;
    const LSTATUS sizing =
        ::RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size);
    if (sizing != ERROR_SUCCESS) return sizing;
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LSTATUS reading =
        ::RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &size);
    if (reading != ERROR_SUCCESS) return reading;
    // Cuts the terminator and the spare character: 8 bytes for "abc" make a buffer of 5, trimmed
    // to 3.
    value.resize(std::wcslen(value.c_str()));
    text = std::move(value);
    return ERROR_SUCCESS;
}

}  // namespace lumivo::win32
