#pragma once

#include <string>
#include <string_view>

namespace lumivo::win32 {

// UTF-8 <-> the UTF-16 the W functions take; malformed input becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace lumivo::win32
