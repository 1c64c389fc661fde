#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace lumivo {

// The text on the clipboard, or none when it holds no text or cannot be opened.
std::optional<std::wstring> clipboardText(HWND owner);

}  // namespace lumivo
