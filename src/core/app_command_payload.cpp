/*
 * Packs an argument list into one byte string and unpacks it, refusing a malformed payload whole
 * instead of returning part of it; also checks a reply before it is shown.
 */
#include "core/app_command_payload.h"

#include "core/utf8_text.h"

namespace lumivo {

std::string encodeCommandArguments(const std::vector<std::string>& arguments) {
    std::string payload;
    for (const std::string& argument : arguments) {
        payload += argument;
        payload += '\0';
    }
    return payload;
}

std::optional<std::vector<std::string>> decodeCommandArguments(std::string_view payload) {
    if (payload.size() > kMaxCommandPayloadBytes || !isValidUtf8(payload)) return std::nullopt;
    // With a final NUL certain, the search below finds an end for every argument. An empty payload
    // is a valid empty list.
    if (!payload.empty() && payload.back() != '\0') return std::nullopt;
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < payload.size();) {
        if (arguments.size() == kMaxCommandArguments) return std::nullopt;
        const std::size_t end = payload.find('\0', at);
        arguments.emplace_back(payload.substr(at, end - at));
        at = end + 1;
    }
    return arguments;
}

bool isShowableReply(std::string_view reply) {
    return reply.size() <= kMaxReplyBytes && isPrintableText(reply);
}

}  // namespace lumivo
