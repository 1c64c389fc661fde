#pragma once

#include <string>

#include "win32/unique_handle.h"
#include "win32/winhttp_api.h"

namespace lumivo::win32 {

// A handle exists only once WinHTTP has been loaded, so closing one never loads it.
void closeInternet(HINTERNET handle) noexcept;

// Sessions, connections and requests of WinHTTP.
using UniqueInternet = Unique<HINTERNET, &closeInternet>;

// Where a request goes, as WinHTTP takes it apart.
struct HttpTarget {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
    bool secure = false;  // https
};

// Throws std::invalid_argument for an address that is not an http(s) URL; the message does not
// repeat the address.
HttpTarget crackHttpUrl(const std::string& url);

// "<step> (<Windows error code>)", the way the program names a failed system call.
[[noreturn]] void throwWinHttpError(const char* step, DWORD code = ::GetLastError());

}  // namespace lumivo::win32
