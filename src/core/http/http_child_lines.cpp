/*
 * Turns one HTTP exchange into single lines of text and back. The request and the response head
 * travel as JSON objects, the body as hexadecimal and a failure as plain text, and each answer
 * line opens with a word that tells its kind. Writers and parsers rely on the same words and JSON
 * keys, so both sides must change together. Nothing is kept between calls.
 */
#include "core/http/http_child_lines.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace lumivo {

namespace {

using Json = nlohmann::ordered_json;

// None of these openings begins another, so at most one can match a line.
constexpr std::string_view kHead = "head ";
constexpr std::string_view kBody = "body ";
constexpr std::string_view kComplete = "done";
constexpr std::string_view kFailure = "fail ";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr const char* kNotARequest = "Not an HTTP request line";
constexpr const char* kNotAHead = "Not an HTTP head line";

Json limitValue(const std::optional<std::chrono::milliseconds>& limit) {
    // A missing limit is written as null, so that it stays apart from a limit of 0 ms.
    return limit ? Json(limit->count()) : Json(nullptr);
}

std::optional<std::chrono::milliseconds> limitOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return std::chrono::milliseconds(value.get<std::int64_t>());
}

Json parsedObject(std::string_view text, const char* what) {
    // With exceptions off, text that is not JSON gives a discarded value, which is no object
    // either, so the one check below catches both.
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_object()) throw std::invalid_argument(what);
    return value;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    // Only lower-case letters count, as kHexDigits writes them: 'A' is refused.
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    throw std::invalid_argument("Not an HTTP body line");
}

std::string bytesOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) throw std::invalid_argument("Not an HTTP body line");
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The high digit comes first: "4a" gives 4 * 16 + 10 = 74, the letter J.
        bytes[i] = static_cast<char>(hexValue(hex[2 * i]) * 16 + hexValue(hex[2 * i + 1]));
    }
    return bytes;
}

}  // namespace

std::string httpRequestLine(const HttpRequest& request) {
    // An array of pairs, rather than an object, keeps the order of the headers and a name that
    // occurs twice.
    Json headers = Json::array();
    for (const auto& [name, value] : request.headers) headers.push_back({name, value});
    const Json line = {{"url", request.url},
                       {"headers", headers},
                       {"total_ms", limitValue(request.limits.total)},
                       {"response_ms", limitValue(request.limits.untilResponse)}};
    // No indent keeps the object on one line, and JSON escapes line breaks inside strings. Bytes
    // that are not UTF-8 are replaced, where the default handler would throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

HttpRequest parseHttpRequestLine(std::string_view line) {
    try {
        const Json value = parsedObject(line, kNotARequest);
        HttpRequest request;
        request.url = value.at("url").get<std::string>();
        for (const auto& header : value.at("headers")) {
            request.headers.emplace_back(header.at(0).get<std::string>(),
                                         header.at(1).get<std::string>());
        }
        request.limits.total = limitOf(value.at("total_ms"));
        request.limits.untilResponse = limitOf(value.at("response_ms"));
        return request;
    } catch (const Json::exception&) {
        // A missing key or a value of the wrong type ends as the same exception that
        // parsedObject() throws.
        throw std::invalid_argument(kNotARequest);
    }
}

std::string httpHeadLine(const HttpResponseHead& head) {
    const Json value = {{"status", head.status},
                        {"length", head.contentLength ? Json(*head.contentLength) : Json(nullptr)},
                        {"type", head.contentType}};
    return std::string(kHead) + value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string httpBodyLine(std::string_view bytes) {
    std::string line(kBody);
    line.reserve(kBody.size() + 2 * bytes.size());
    for (const char byte : bytes) {
        // Unsigned first: a negative char would give a negative index into the digits. Byte 0xE9
        // becomes "e9".
        const auto value = static_cast<unsigned char>(byte);
        line += kHexDigits[value >> 4];
        line += kHexDigits[value & 0xF];
    }
    return line;
}

std::string httpCompleteLine() { return std::string(kComplete); }

std::string httpFailureLine(std::string_view message) {
    std::string line = std::string(kFailure) + std::string(message);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

HttpChildEvent parseHttpChildLine(std::string_view line) {
    HttpChildEvent event;
    if (line == kComplete) {
        event.kind = HttpChildEvent::Kind::complete;
    } else if (line.starts_with(kBody)) {
        event.kind = HttpChildEvent::Kind::body;
        event.text = bytesOfHex(line.substr(kBody.size()));
    } else if (line.starts_with(kFailure)) {
        event.kind = HttpChildEvent::Kind::failure;
        event.text = std::string(line.substr(kFailure.size()));
    } else if (line.starts_with(kHead)) {
        event.kind = HttpChildEvent::Kind::head;
        try {
            const Json value = parsedObject(line.substr(kHead.size()), kNotAHead);
            event.head.status = value.at("status").get<int>();
            const Json& length = value.at("length");
            // A null length leaves contentLength unset, so an unknown length and 0 stay apart.
            if (!length.is_null()) event.head.contentLength = length.get<std::uint64_t>();
            event.head.contentType = value.at("type").get<std::string>();
        } catch (const Json::exception&) {
            throw std::invalid_argument(kNotAHead);
        }
    } else {
        throw std::invalid_argument("Not an HTTP exchange line");
    }
    return event;
}

}  // namespace lumivo
