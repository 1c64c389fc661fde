/*
 * Converts a received body to UTF-8 in two stages: a byte-order mark at the front settles the
 * encoding, and only without one is the Content-Type searched for a charset. The Latin-1 and
 * UTF-16 converters decode to code points and share appendUtf8 for the output. Charset names are
 * compared in lower case, so declaredCharset must lower them before isLatin1 and the UTF-16
 * comparisons see them.
 */
#include "core/http_body_text.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "core/text_trim.h"

namespace lumivo {

namespace {

// Changes A to Z only, whatever the locale; bytes of 0x80 and above pass through.
std::string lowercaseAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Writes the code point in one to four bytes: the lead byte holds the top bits, each following
// byte six more. 0xE9 becomes 0xC3 0xA9. Surrogates are not checked here, so utf16AsUtf8 has to
// reject them first.
void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string latin1AsUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // The cast to unsigned char matters where char is signed: 0xE9 would otherwise widen to a huge
    // code point.
    for (const char byte : bytes) appendUtf8(text, static_cast<unsigned char>(byte));
    return text;
}

std::string utf16AsUtf8(std::string_view bytes, bool littleEndian) {
    // An even size also guarantees that unitAt can read the second byte of every unit.
    if (bytes.size() % 2 != 0) throw std::runtime_error("UTF-16 text with an odd number of bytes");
    const auto unitAt = [&](std::size_t at) -> char16_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char16_t>(littleEndian ? (second << 8 | first) : (first << 8 | second));
    };
    const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        const char16_t unit = unitAt(at);
        // A high surrogate needs a low one right behind it. D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200, which is 0x1F600.
        if (isHigh(unit) && at + 2 < bytes.size() && isLow(unitAt(at + 2))) {
            appendUtf8(text,
                       0x10000 + ((char32_t(unit) - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00));
            // Skips the low half just used; the loop's own step skips the high half.
            at += 2;
        } else if (isHigh(unit) || isLow(unit)) {
            // Reached by a low surrogate without a high one before it, and by a high one at the
            // end or before another kind of unit.
            throw std::runtime_error("UTF-16 text with a lone surrogate");
        } else {
            appendUtf8(text, unit);
        }
    }
    return text;
}

bool isLatin1(std::string_view charset) {
    constexpr std::array<std::string_view, 6> kNames = {"iso-8859-1", "iso8859-1", "iso_8859-1",
                                                        "latin1",     "latin-1",   "l1"};
    for (const std::string_view name : kNames) {
        if (charset == name) return true;
    }
    return false;
}

}  // namespace

std::string declaredCharset(std::string_view contentType) {
    // What stands before the first semicolon is the media type, so the search for parameters
    // starts there.
    std::size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        const std::size_t next = contentType.find(';', at + 1);
        // For the last parameter next is npos; the count is then larger than what is left, and
        // substr stops at the end.
        const std::string_view parameter = contentType.substr(at + 1, next - (at + 1));
        // Moves on before the checks below, because their continue would otherwise test the same
        // parameter forever.
        at = next;
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) continue;
        if (lowercaseAscii(trimmed(parameter.substr(0, equals))) != "charset") continue;
        std::string_view value = trimmed(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = trimmed(value.substr(1, value.size() - 2));
        }
        // The first charset parameter wins; later ones are not read.
        return lowercaseAscii(value);
    }
    return {};
}

std::string httpBodyAsUtf8(std::string_view body, std::string_view contentType) {
    if (body.starts_with("\xEF\xBB\xBF")) return std::string(body.substr(3));
    if (body.starts_with("\xFF\xFE")) return utf16AsUtf8(body.substr(2), true);
    if (body.starts_with("\xFE\xFF")) return utf16AsUtf8(body.substr(2), false);

    // Looked up only now, so a mark in the body overrides a header that contradicts it.
    const std::string charset = declaredCharset(contentType);
    if (isLatin1(charset)) return latin1AsUtf8(body);
    if (charset == "utf-16le") return utf16AsUtf8(body, true);
    if (charset == "utf-16be") return utf16AsUtf8(body, false);
    if (charset == "utf-16") {
        // Without a mark the order is big-endian, unless the first character shows otherwise:
        // JSON and markup begin with an ASCII one, whose zero byte comes second in little-endian.
        const bool littleEndian = body.size() >= 2 && body[0] != '\0' && body[1] == '\0';
        return utf16AsUtf8(body, littleEndian);
    }
    return std::string(body);
}

}  // namespace lumivo
