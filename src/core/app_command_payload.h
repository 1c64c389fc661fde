#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivo {

// How a second start hands its command line to the running copy, and how the answer comes back.
// Whatever arrives may come from any program on the desktop: it is decoded only when it has the
// exact shape below, and the arguments are then read by the same parser as a command line.

// Far more than any command needs; anything larger is refused unread.
constexpr std::size_t kMaxCommandPayloadBytes = 4096;
constexpr std::size_t kMaxCommandArguments = 8;
constexpr std::size_t kMaxReplyBytes = 16384;

// The arguments after the program name, as UTF-8, each followed by a NUL.
std::string encodeCommandArguments(const std::vector<std::string>& arguments);

// None unless `payload` is at most kMaxCommandPayloadBytes of well-formed UTF-8 arguments, at
// most kMaxCommandArguments of them, each ended by a NUL.
std::optional<std::vector<std::string>> decodeCommandArguments(std::string_view payload);

// The running copy's answer is shown as it is: it must be at most kMaxReplyBytes of well-formed
// UTF-8 without control characters other than line feeds.
bool isShowableReply(std::string_view reply);

}  // namespace lumivo
