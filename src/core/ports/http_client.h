#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivo {

// How long an exchange may take. The caller keeps this time on its Scheduler and destroys the
// exchange when a limit passes. The client is told the limits so that its transport's own
// timeouts never end an exchange earlier (WinHTTP's default receive timeout is 30 seconds per
// read): it sets them to at least these limits, and to none where a limit is none.
struct HttpTimeLimits {
    // From the start to the last byte of the body; none: no limit.
    std::optional<std::chrono::milliseconds> total;
    // From the start until the status line and headers have arrived; none: no limit.
    std::optional<std::chrono::milliseconds> untilResponse;
};

struct HttpRequest {
    std::string url;  // used unchanged
    // The only headers the caller sets; the client adds what its protocol needs (Host, …).
    std::vector<std::pair<std::string, std::string>> headers;
    HttpTimeLimits limits;
};

// The status line and headers of the final response (after any redirects the client follows).
struct HttpResponseHead {
    int status = 0;
    std::optional<std::uint64_t> contentLength;  // none when the response declares none
    std::string contentType;                     // the Content-Type value; empty when none
};

// Receives the events of one exchange, in this order: onResponse once, onBodyChunk any number of
// times with the body's bytes in order, then onComplete. onFailure (no network, a name, TLS or
// protocol failure, a broken transfer) ends the exchange instead, at any point.
// Every call arrives on the UI loop, never from inside HttpClient::get() and never after the
// exchange has been destroyed. The handler may destroy the exchange from inside any call; the
// client must then touch neither the handler nor the destroyed exchange again.
class HttpResponseHandler {
public:
    virtual void onResponse(const HttpResponseHead& head) = 0;
    // Never empty. The client asks for the next chunk only after this returned, so that a slow
    // disk holds back the download rather than piling chunks up in memory.
    virtual void onBodyChunk(std::string_view bytes) = 0;
    virtual void onComplete() = 0;
    virtual void onFailure(std::exception_ptr error) = 0;

protected:
    ~HttpResponseHandler() = default;
};

// One exchange in flight. Destroying it cancels the exchange at once: the handler hears nothing
// more, and a late answer from the network is dropped.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;
};

// The program's HTTP(S) client: WinHTTP in asynchronous mode on Windows, completions posted to
// the UI loop.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Starts a GET and returns at once. The handler must outlive the returned exchange.
    // Throws when the request cannot even be started (a malformed address, for example).
    virtual std::unique_ptr<HttpExchange> get(const HttpRequest& request,
                                              HttpResponseHandler& handler) = 0;
};

}  // namespace lumivo
