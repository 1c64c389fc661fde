#pragma once

#include <memory>

#include "core/ports/http_client.h"
#include "win32/winhttp_handles.h"

namespace lumivo::win32 {

class Dispatcher;

// GETs through WinHTTP in asynchronous mode. WinHTTP's threads only post what they hear to the
// UI loop; there the handler is called and the next step (the response, the next chunk) is
// asked for, so nothing of an exchange is touched from two threads.
// Outlive every exchange; the dispatcher outlives the client.
class WinHttpClient final : public HttpClient {
public:
    explicit WinHttpClient(Dispatcher& loop);
    ~WinHttpClient() override;
    WinHttpClient(const WinHttpClient&) = delete;
    WinHttpClient& operator=(const WinHttpClient&) = delete;

    // Throws when the address is not http(s) or WinHTTP refuses to start the request.
    std::unique_ptr<HttpExchange> get(const HttpRequest& request,
                                      HttpResponseHandler& handler) override;

private:
    HINTERNET _session();

    Dispatcher& _loop;
    UniqueInternet _openSession;  // opened with the first request
};

}  // namespace lumivo::win32
