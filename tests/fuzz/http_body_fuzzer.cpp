// An HTTP body in any charset, with or without a byte-order mark. The first line of the input is
// the Content-Type, the rest the body. A body comes out as text or as a std::runtime_error; text
// that is well-formed UTF-8 must come out unchanged again when sent as UTF-16 or UTF-8 with a
// mark, and a body in UTF-16 must always become well-formed UTF-8.
#include <stdexcept>

#include "core/http_body_text.h"
#include "core/utf8_text.h"
#include "fuzz_contract.h"

using namespace lumivo;

namespace {

char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length) {
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(text[at]) & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return c;
}

// Well-formed UTF-8 as UTF-16 little-endian, behind its byte-order mark.
std::string asUtf16LittleEndian(std::string_view text) {
    std::string bytes = "\xFF\xFE";
    const auto unit = [&](char32_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        const char32_t c = codePointAt(text, at, length);
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        at += length;
    }
    return bytes;
}

bool hasUtf16Mark(std::string_view body) {
    return body.starts_with("\xFF\xFE") || body.starts_with("\xFE\xFF");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::textOf(data, size);
    const std::size_t newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    const std::string_view contentType = input.substr(0, newline);
    const std::string_view body = input.substr(newline + 1);

    std::string text;
    try {
        text = httpBodyAsUtf8(body, contentType);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (hasUtf16Mark(body)) fuzz::require(isValidUtf8(text), "UTF-16 did not become UTF-8");
    if (!isValidUtf8(text)) return 0;
    fuzz::require(httpBodyAsUtf8(asUtf16LittleEndian(text), "") == text,
                  "text sent as UTF-16 comes back different");
    fuzz::require(httpBodyAsUtf8("\xEF\xBB\xBF" + text, "text/plain; charset=iso-8859-1") == text,
                  "text sent as UTF-8 with a mark comes back different");
    return 0;
}
