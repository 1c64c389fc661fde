/*
 * Posts one envelope in a single blocking WinHTTP exchange. Session, connection and request are
 * opened in turn, each from the one before, then the body goes out and only the status code of the
 * answer is read. The handles are locals, so a throw at any step destroys them in reverse order.
 */
#include "win32/sentry_transport.h"

#include <limits>
#include <stdexcept>

#include "core/app_version.h"
#include "win32/wide_text.h"
#include "win32/winhttp_handles.h"

namespace lumivo::win32 {

int sendEnvelope(const EnvelopePost& post, const std::string& envelope) {
    const HttpTarget target = crackHttpUrl(post.url);
    const std::wstring agent = widen("lumivo/" + std::string(kAppVersion));
    const UniqueInternet session(winHttp().open(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                                WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) throwWinHttpError("Cannot open a WinHTTP session");
    const int timeout = static_cast<int>(post.timeLimit.count());
    // The limit applies separately to resolving, connecting, sending and receiving, so with 5000
    // ms the whole call may take longer than 5 seconds.
    winHttp().setTimeouts(session.get(), timeout, timeout, timeout, timeout);
    const UniqueInternet connection(
        winHttp().connect(session.get(), target.host.c_str(), target.port, 0));
    if (!connection) throwWinHttpError("Cannot connect to the crash-report endpoint");
    const UniqueInternet request(winHttp().openRequest(
        connection.get(), L"POST", target.pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) throwWinHttpError("Cannot open the crash-report request");

    const std::wstring headers = L"Content-Type: application/x-sentry-envelope\r\nX-Sentry-Auth: " +
                                 widen(post.authHeader) + L"\r\n";
    // WinHTTP takes the length as a DWORD; without this check 4294967297 bytes would be cast to 1.
    if (envelope.size() > std::numeric_limits<DWORD>::max()) {
        throw std::length_error("Crash report too large");
    }
    const auto size = static_cast<DWORD>(envelope.size());
    // The whole body goes along with the headers: both sizes are equal, so no separate write
    // follows.
    if (!winHttp().sendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                               const_cast<char*>(envelope.data()), size, size, 0)) {
        throwWinHttpError("Cannot send the crash report");
    }
    if (!winHttp().receiveResponse(request.get(), nullptr)) {
        throwWinHttpError("No answer to the crash report");
    }
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    if (!winHttp().queryHeaders(
            request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
        throwWinHttpError("Cannot read the crash report's answer");
    }
    // Statuses such as 404 or 500 are returned, not thrown; the caller judges them.
    return static_cast<int>(status);
}

}  // namespace lumivo::win32
