#pragma once

#include <string>
#include <string_view>

namespace lumivo {

// The standard file URI (RFC 8089) of an absolute path given as UTF-8 text, in Windows form
// ("C:\Music\a b.mp3" -> "file:///C:/Music/a%20b.mp3", "\\server\share\x" ->
// "file://server/share/x") or POSIX form ("/tmp/x" -> "file:///tmp/x"). Every byte that may not
// stand in a URI path is percent-encoded, non-ASCII letters as their UTF-8 bytes.
std::string fileUri(std::string_view absolutePath);

}  // namespace lumivo
