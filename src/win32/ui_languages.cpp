/*
 * Fetches the user's display languages as one block of zero-separated names, sized by a first
 * call, and splits it into UTF-8 strings in the same order.
 */
#include "win32/ui_languages.h"

#include <windows.h>

#include <algorithm>

#include "win32/wide_text.h"

namespace lumivo::win32 {

std::vector<std::string> preferredUiLanguages() {
    ULONG count = 0;
    ULONG length = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0)
        return {};
    std::wstring names(length, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length)) return {};
    // Names one after another, each ended by a null, the list by another.
    std::vector<std::string> languages;
    // For "de-DE\0en-US\0\0", at goes 0, 6, 12 and stops at the empty name.
    for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
        const std::size_t end = std::min(names.find(L'\0', at), names.size());
        languages.push_back(narrow(std::wstring_view(names).substr(at, end - at)));
        at = end + 1;
    }
    return languages;
}

}  // namespace lumivo::win32
