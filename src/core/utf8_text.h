#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivo {

// The length of the well-formed UTF-8 sequence that starts at `text[at]`, or 0 when none does
// (a stray continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, a cut-off
// sequence).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

bool isValidUtf8(std::string_view text);

// Well-formed UTF-8 without control characters (C0, DEL, C1) other than line feeds.
bool isPrintableText(std::string_view text);

// Text from outside, made safe to show on one line of a console or a window: control characters
// (C0, DEL, C1) and malformed bytes become '?', and text longer than `maxCharacters` is cut
// there with "..." appended.
std::string printableExcerpt(std::string_view text, std::size_t maxCharacters);

// UTF-8 as the platform's wide text (UTF-16 on Windows); a malformed byte becomes U+FFFD.
std::wstring wideText(std::string_view utf8);

// Wide text (UTF-16 on Windows) as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8Text(std::wstring_view wide);

}  // namespace lumivo
