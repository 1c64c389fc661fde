#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivo {

// A JSON value that the program's files cannot hold where it was found.
class UnreadableJson : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void throwUnreadable(std::string_view key, const char* problem) {
    throw UnreadableJson("\"" + std::string(key) + "\" " + problem);
}

// Deeper than any file of the program is nested; deeper values could exhaust the stack of the
// JSON library's recursive copies and writes.
constexpr std::size_t kMaxJsonNesting = 64;

// Whether a JSON text opens more than `limit` arrays or objects inside each other.
inline bool nestedDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// A file's text decoded as JSON, or a discarded value when it is not JSON or nested too deeply:
// the ordered object copies its members as it grows, recursively, so a crafted file thousands
// of levels deep would overflow the stack while being read.
inline nlohmann::ordered_json decodeJsonText(std::string_view text) {
    if (nestedDeeperThan(text, kMaxJsonNesting)) {
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    }
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

// The text of a file of the program: two-space indentation, characters outside ASCII as they
// are, no newline at the end. Text that is not valid UTF-8 gets replacement characters instead
// of failing the write.
inline std::string encodeJsonText(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The integer part of a JSON number, the fraction dropped towards zero (7.9 gives 7, -2.5
// gives -2). A number beyond the signed 64-bit range has no integer part that fits: it gives
// the nearest bound. Anything but a number is unreadable.
inline std::int64_t integerPartOf(const nlohmann::ordered_json& value, std::string_view key) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // 2^63, exactly representable as a double, unlike kMax.
    constexpr double kTwoToThe63 = 9223372036854775808.0;

    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isnan(number)) throwUnreadable(key, "is not a number");
        if (number >= kTwoToThe63) return kMax;
        if (number <= -kTwoToThe63) return kMin;
        return static_cast<std::int64_t>(number);  // truncates towards zero
    }
    throwUnreadable(key, "is not a number");
}

// A string unchanged; any other value in its JSON text form (5 gives "5", true gives "true").
// Text that is not valid UTF-8 is written with replacement characters rather than refused.
inline std::string textFormOf(const nlohmann::ordered_json& value, std::string_view key) {
    if (value.is_string()) return value.get<std::string>();

    // Writing the text form recurses once per level.
    std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        if (depth >= kMaxJsonNesting) throwUnreadable(key, "is nested too deeply");
        for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
    }
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace lumivo
