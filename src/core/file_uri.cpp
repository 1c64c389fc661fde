/*
 * Turns an absolute path into a file URI: separators become slashes, the bytes are
 * percent-encoded, and the leading slashes decide the prefix.
 */
#include "core/file_uri.h"

#include <algorithm>

namespace lumivo {

namespace {

// RFC 3986 pchar without pct-encoded, plus the segment separator.
bool allowedInPath(unsigned char c) {
    constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string percentEncoded(std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside kHex. A
        // space, 0x20, becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        if (allowedInPath(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace

std::string fileUri(std::string_view absolutePath) {
    std::string path(absolutePath);
    // This precedes the encoding, which would turn a backslash into "%5C".
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string encoded = percentEncoded(path);
    // Tested first, because a path starting with two slashes also passes the next test.
    if (path.rfind("//", 0) == 0) return "file:" + encoded;  // a UNC share names its host
    if (path.rfind('/', 0) == 0) return "file://" + encoded;
    return "file:///" + encoded;
}

}  // namespace lumivo
