#pragma once

#include <windows.h>

#include <string>

namespace lumivo::win32 {

// Reads the text value `name` of an open key into `text` (a REG_EXPAND_SZ comes expanded).
// Returns the registry's result: ERROR_FILE_NOT_FOUND when there is no such value; a value that
// grew between the size and the read gives ERROR_MORE_DATA. `text` is set only on success.
LSTATUS readRegistryText(HKEY key, const wchar_t* name, std::wstring& text);

}  // namespace lumivo::win32
