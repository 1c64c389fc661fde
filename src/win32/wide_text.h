#pragma once

#include <string>
#include <string_view>

namespace lumivo::win32 {

// UTF-8 to the UTF-16 the W functions take; malformed bytes become U+FFFD.
std::wstring widen(std::string_view utf8);

}  // namespace lumivo::win32
