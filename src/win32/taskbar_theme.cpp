/*
 * Reads one per-user DWORD from the registry; a failed read, including a value of another type,
 * gives false like a stored 0.
 */
#include "win32/taskbar_theme.h"

#include <windows.h>

namespace lumivo::win32 {

bool taskbarUsesLightTheme() {
    DWORD light = 0;
    DWORD size = sizeof light;
    const LSTATUS read = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return read == ERROR_SUCCESS && light != 0;
}

}  // namespace lumivo::win32
