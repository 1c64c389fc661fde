#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace lumivo::fuzz {

// A reader that broke its contract: the fuzzer keeps the input that did it.
[[noreturn]] inline void broken(std::string_view what) {
    std::fprintf(stderr, "Contract broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void require(bool holds, std::string_view what) {
    if (!holds) broken(what);
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Local times in a zone that changes to and from daylight saving time, rather than in whatever
// zone the machine has (often UTC, where local and universal times never differ).
inline void useZoneWithDaylightSaving() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

// The pieces of `text` between separators; n separators give n + 1 pieces.
inline std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos;
         start = end + 1) {
        pieces.emplace_back(text.substr(start, end - start));
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// What a reader made of its input is written by the program's own writer and read again: the
// second reading must give the same value, or the program would lose what it wrote itself.
template <class Value, class Write, class Read>
void requireRoundTrip(const Value& value, Write write, Read read, std::string_view what) {
    require(read(write(value)) == value, what);
}

}  // namespace lumivo::fuzz
