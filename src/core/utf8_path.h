#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumivo {

// A path from UTF-8 text, as settings and the UI hold file names; the reverse of pathText().
inline std::filesystem::path utf8Path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace lumivo
