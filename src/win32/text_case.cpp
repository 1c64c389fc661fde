/*
 * Capitalises text by the casing rules of a given language, measuring the result first and then
 * filling it; if either step fails, the text comes back unchanged.
 */
#include "win32/text_case.h"

#include <windows.h>

#include "win32/wide_text.h"

namespace lumivo::win32 {

std::wstring upperCaseIn(std::wstring_view text, std::string_view languageCode) {
    // LCMapStringEx treats a length of 0 as an error.
    if (text.empty()) return {};
    const std::wstring locale = widen(languageCode);
    const int length = static_cast<int>(text.size());
    constexpr DWORD kFlags = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;
    // The length is passed explicitly, so neither count includes a terminating zero.
    const int needed =
        LCMapStringEx(locale.c_str(), kFlags, text.data(), length, nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0) return std::wstring(text);
    std::wstring upper(static_cast<std::size_t>(needed), L'\0');
    if (LCMapStringEx(locale.c_str(), kFlags, text.data(), length, upper.data(), needed, nullptr,
                      nullptr, 0) != needed) {
        return std::wstring(text);
    }
    return upper;
}

}  // namespace lumivo::win32
