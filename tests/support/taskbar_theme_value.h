#pragma once

#include <windows.h>

namespace lumivo::testing {

inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The taskbar's light or dark mode as Settings writes it, in this (test) user's registry.
inline void setTaskbarLight(bool light) {
    const DWORD value = light ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"SystemUsesLightTheme", REG_DWORD, &value,
                    sizeof value);
}

// Back to no value at all, as on a system that never chose.
inline void clearTaskbarLight() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"SystemUsesLightTheme");
}

}  // namespace lumivo::testing
