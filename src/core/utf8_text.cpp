/*
 * Checks UTF-8 text and converts it to and from wide text. utf8SequenceLength decides what is well
 * formed, and the functions that read UTF-8 step through it by the length it returns. The two
 * checks stop at the first malformed byte, while the excerpt and the wide conversion put a
 * substitute in its place and go on.
 */
#include "core/utf8_text.h"

#include <algorithm>
#include <cstdint>

namespace lumivo {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Checks nothing itself: the caller must know that all `length` bytes are there. The shift keeps
// the lead byte's payload bits, four of them for length 3, and each continuation byte adds six: E2
// 82 AC gives 0x2, 0x82, then 0x20AC.
std::uint32_t codePointAt(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return lead;
    std::uint32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return value;
}

bool isControl(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t smallest = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and F5 and above only values beyond U+10FFFF, so
    // they fall through to 0 like a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, smallest = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to `length` bytes from `at`.
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
    }
    const std::uint32_t value = codePointAt(text, at, length);
    // Catches what the lead byte alone does not show: E0 80 80 decodes to 0, below the 0x800 that
    // needs three bytes, and ED A0 80 to the surrogate 0xD800.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool isPrintableText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) return false;
        if (text[at] != '\n' && isControl(codePointAt(text, at, length))) return false;
        at += length;
    }
    return true;
}

std::string printableExcerpt(std::string_view text, std::size_t maxCharacters) {
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        // Reached only while text remains, so a text of exactly `maxCharacters` gets no dots: with
        // a limit of 3, "abc" stays whole and "abcd" becomes "abc...". A malformed byte counts as
        // one character.
        if (characters == maxCharacters) return shown + "...";
        const std::size_t length = utf8SequenceLength(text, at);
        // Line feeds are replaced too, unlike in isPrintableText, which lets them through.
        if (length == 0 || isControl(codePointAt(text, at, length))) {
            shown += '?';
            at += length == 0 ? 1 : length;
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}

std::wstring wideText(std::string_view utf8) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::wstring wide;
    wide.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = utf8SequenceLength(utf8, at);
        const std::uint32_t codePoint = length == 0 ? kReplacement : codePointAt(utf8, at, length);
        // A malformed byte has length 0; stepping at least one byte keeps the loop from standing
        // still and tries the next byte afresh.
        at += std::max<std::size_t>(length, 1);
        if (sizeof(wchar_t) == 2 && codePoint > 0xFFFF) {
            // Less 0x10000 the value fits in 20 bits, ten for each surrogate: U+1F600 leaves
            // 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
            wide.push_back(static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(codePoint));
        }
    }
    return wide;
}

namespace {

// Writes the shortest form, so U+00E9 becomes C3 A9. Surrogates and values beyond U+10FFFF are not
// caught here; utf8Text replaces them before it calls.
void appendUtf8(std::string& text, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool isSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

std::string utf8Text(std::wstring_view wide) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string text;
    text.reserve(wide.size());
    for (std::size_t at = 0; at < wide.size(); ++at) {
        const auto unit = static_cast<std::uint32_t>(wide[at]);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        // The size is tested first, so a high surrogate at the very end reads nothing past it and
        // counts as lone.
        const bool pairs = high && at + 1 < wide.size() &&
                           static_cast<std::uint32_t>(wide[at + 1]) >= 0xDC00 &&
                           static_cast<std::uint32_t>(wide[at + 1]) <= 0xDFFF;
        if (pairs) {
            // Steps onto the low half here, so that the loop's own step then passes the whole
            // pair.
            const auto low = static_cast<std::uint32_t>(wide[++at]);
            appendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (isSurrogate(unit) || unit > 0x10FFFF) {
            appendUtf8(text, kReplacement);
        } else {
            appendUtf8(text, unit);
        }
    }
    return text;
}

}  // namespace lumivo
