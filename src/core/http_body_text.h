#pragma once

#include <string>
#include <string_view>

namespace lumivo {

// The character set that a Content-Type value declares ("text/plain; charset=ISO-8859-1"
// gives "iso-8859-1"), in lower case and without quotes; empty when it declares none.
std::string declaredCharset(std::string_view contentType);

// An HTTP body as UTF-8 text. A byte-order mark decides first (UTF-8, UTF-16 LE or BE) and is
// dropped; otherwise the charset that `contentType` declares: ISO-8859-1 and UTF-16 are
// converted, and everything else, an unknown charset or none included, is taken as UTF-8
// unchanged. Throws std::runtime_error for UTF-16 that is cut short or holds a lone surrogate.
std::string httpBodyAsUtf8(std::string_view body, std::string_view contentType);

}  // namespace lumivo
