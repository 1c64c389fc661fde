#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/http_client.h"
#include "core/ports/scheduler.h"

namespace lumivo::testing {

// An HTTP client whose server is the test. Like the WinHTTP adapter, it delivers every event as
// a task posted to the UI loop (here a ManualScheduler), and drops whatever is still queued
// once the exchange has been destroyed. Every exchange lives as long as the client, which must
// outlive the loop's running.
class FakeHttpClient final : public HttpClient {
public:
    // The server's side of one request.
    class Exchange {
    public:
        Exchange(Scheduler& loop, HttpRequest request, HttpResponseHandler& handler)
            : request(std::move(request)), _loop(loop), _handler(&handler) {}

        const HttpRequest request;
        bool cancelled() const { return _cancelled; }

        void respond(int status, std::optional<std::uint64_t> contentLength = std::nullopt,
                     std::string contentType = {}) {
            deliver([=](HttpResponseHandler& h) {
                h.onResponse({status, contentLength, contentType});
            });
        }
        void sendBody(std::string bytes) {
            deliver([bytes = std::move(bytes)](HttpResponseHandler& h) { h.onBodyChunk(bytes); });
        }
        void finish() {
            deliver([](HttpResponseHandler& h) { h.onComplete(); });
        }
        void fail(const std::string& message) {
            const auto error = std::make_exception_ptr(std::runtime_error(message));
            deliver([error](HttpResponseHandler& h) { h.onFailure(error); });
        }
        // A whole answer: the head, the body in pieces of at most `chunk` bytes, the end.
        void serve(int status, const std::string& body, bool declareLength = true,
                   std::size_t chunk = 4096, const std::string& contentType = {}) {
            respond(status,
                    declareLength ? std::optional<std::uint64_t>(body.size()) : std::nullopt,
                    contentType);
            for (std::size_t at = 0; at < body.size(); at += chunk)
                sendBody(body.substr(at, chunk));
            finish();
        }

        void cancel() { _cancelled = true; }

    private:
        // Events still queued when the exchange is destroyed are dropped when they come up.
        void deliver(std::function<void(HttpResponseHandler&)> event) {
            _loop.post([this, event = std::move(event)] {
                if (!_cancelled) event(*_handler);
            });
        }

        Scheduler& _loop;
        HttpResponseHandler* _handler;
        bool _cancelled = false;
    };

    explicit FakeHttpClient(Scheduler& loop) : _loop(loop) {}

    std::unique_ptr<HttpExchange> get(const HttpRequest& request,
                                      HttpResponseHandler& handler) override {
        if (refuseToStart) throw std::invalid_argument("malformed address");
        _exchanges.push_back(std::make_unique<Exchange>(_loop, request, handler));
        Exchange& exchange = *_exchanges.back();
        if (server) server(exchange);
        return std::make_unique<Handle>(exchange);
    }

    std::size_t requests() const { return _exchanges.size(); }
    Exchange& last() {
        if (_exchanges.empty()) throw std::logic_error("no request was made");
        return *_exchanges.back();
    }

    // Answers each request as it starts, when set.
    std::function<void(Exchange&)> server;
    bool refuseToStart = false;

private:
    class Handle final : public HttpExchange {
    public:
        explicit Handle(Exchange& exchange) : _exchange(exchange) {}
        ~Handle() override { _exchange.cancel(); }

    private:
        Exchange& _exchange;
    };

    Scheduler& _loop;
    std::vector<std::unique_ptr<Exchange>> _exchanges;
};

}  // namespace lumivo::testing
