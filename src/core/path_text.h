#pragma once

#include <filesystem>
#include <string>

namespace lumivo {

// A path as UTF-8 text for messages. path::string() would throw on Windows for names that the
// ANSI code page cannot spell; the UTF-8 form always exists.
inline std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace lumivo
