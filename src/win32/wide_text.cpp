/*
 * Converts text in two calls each way: the first measures, the second fills a string of exactly
 * that size.
 */
#include "win32/wide_text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace lumivo::win32 {

namespace {
// The Windows calls take int lengths, where a plain cast could turn a huge size negative, and -1
// would mean zero-terminated text.
int lengthOf(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("Text too long to convert");
    }
    return static_cast<int>(size);
}
}  // namespace

std::wstring widen(std::string_view utf8) {
    // Both conversion calls treat a length of 0 as an error, so empty text returns early.
    if (utf8.empty()) return {};
    const int length = lengthOf(utf8.size());
    // With an explicit length no terminating zero is counted: "é" is 2 bytes and gives 1.
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wideLength);
    return wide;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int length = lengthOf(utf16.size());
    const int narrowLength =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(narrowLength), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), narrowLength, nullptr,
                          nullptr);
    return text;
}

}  // namespace lumivo::win32
