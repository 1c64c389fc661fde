/*
 * Takes an http(s) address apart into what WinHTTP's connect and request calls need, closes
 * WinHTTP handles and turns error codes into exceptions.
 */
#include "win32/winhttp_handles.h"

#include <stdexcept>

#include "win32/wide_text.h"

namespace lumivo::win32 {

void closeInternet(HINTERNET handle) noexcept { winHttp().closeHandle(handle); }

HttpTarget crackHttpUrl(const std::string& url) {
    const std::wstring wide = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // -1: point into `wide` rather than copy.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!winHttp().crackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        parts.dwHostNameLength == 0) {
        throw std::invalid_argument("Not an http(s) address");
    }
    HttpTarget target;
    // The parts are not zero-terminated, as they point into the middle of `wide`, so each copy is
    // bounded by its length.
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query comes apart from the path: "/a" and "?b=1" are joined to "/a?b=1".
    target.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.pathAndQuery.empty()) target.pathAndQuery = L"/";
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return target;
}

// The default `code` is read at the call, before building the message can change the thread's last
// error.
void throwWinHttpError(const char* step, DWORD code) {
    throw std::runtime_error(std::string(step) + " (" + std::to_string(code) + ")");
}

}  // namespace lumivo::win32
