#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace lumivo::testing {

// Plain stream reads and writes, independent of the program's own file code under test.
inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    // A new file rather than a truncated one: ext4 flushes a truncated-and-rewritten file to the
    // disk when it is closed, which made thousands of rewrites slow.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return std::move(content).str();
}

}  // namespace lumivo::testing
