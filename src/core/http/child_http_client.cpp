#include "core/http/child_http_client.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/http/http_child_lines.h"

namespace lumivo {

namespace {

// What the child's events and the exchange share. The events hold it only weakly: once the
// exchange has gone, they have no one to tell.
struct ExchangeState {
    // None once the exchange has gone or has ended, so that the handler hears nothing more.
    HttpResponseHandler* handler;
    ChildProcessLauncher& launcher;
    std::string program;
    std::string requestLine;
    std::shared_ptr<ChildProcess> child;
    bool heard = false;  // the child has answered: its request was taken
    int startsLeft = 2;
};

void fail(ExchangeState& state, std::exception_ptr error) {
    if (HttpResponseHandler* handler = std::exchange(state.handler, nullptr)) {
        handler->onFailure(error);
    }
}

// The handler may destroy the exchange from inside any call: nothing of it is touched after.
void deliver(ExchangeState& state, std::string_view line) {
    HttpResponseHandler* const handler = state.handler;
    if (!handler) return;
    HttpChildEvent event;
    try {
        event = parseHttpChildLine(line);
    } catch (const std::invalid_argument&) {
        fail(state, std::current_exception());
        return;
    }
    switch (event.kind) {
        case HttpChildEvent::Kind::head:
            handler->onResponse(event.head);
            break;
        case HttpChildEvent::Kind::body:
            if (!event.text.empty()) handler->onBodyChunk(event.text);
            break;
        case HttpChildEvent::Kind::complete:
            state.handler = nullptr;
            handler->onComplete();
            break;
        case HttpChildEvent::Kind::failure:
            fail(state, std::make_exception_ptr(std::runtime_error(event.text)));
            break;
    }
}

void start(const std::shared_ptr<ExchangeState>& state);

// A child that ends before it has said a word never took its request: under load a new process
// now and then dies as it starts. One more is started with the same request; a GET may be made
// again.
void onChildEnded(const std::shared_ptr<ExchangeState>& state, std::uint32_t exitCode) {
    if (!state->handler) return;
    if (!state->heard && state->startsLeft > 0) {
        try {
            start(state);
            return;
        } catch (const std::exception&) {
            fail(*state, std::current_exception());
            return;
        }
    }
    fail(*state, std::make_exception_ptr(
                     std::runtime_error("The HTTP exchange ended without an answer (exit code " +
                                        std::to_string(exitCode) + ")")));
}

void start(const std::shared_ptr<ExchangeState>& state) {
    --state->startsLeft;
    const std::weak_ptr<ExchangeState> weak = state;
    ChildProcessEvents events;
    events.onOutputLine = [weak](std::string_view line) {
        // Held for the call: the handler may let the exchange go from inside it.
        if (const auto held = weak.lock()) {
            held->heard = true;
            deliver(*held, line);
        }
    };
    events.onExit = [weak](std::uint32_t exitCode) {
        if (const auto held = weak.lock()) onChildEnded(held, exitCode);
    };
    state->child = state->launcher.start(state->program, {ChildHttpClient::kHttpChildSwitch},
                                         std::move(events));
    state->child->writeLine(state->requestLine);
}

class ChildHttpExchange final : public HttpExchange {
public:
    explicit ChildHttpExchange(std::shared_ptr<ExchangeState> state) : _state(std::move(state)) {}

    ~ChildHttpExchange() override {
        // An exchange that ended has a child that ends on its own.
        if (!std::exchange(_state->handler, nullptr) || !_state->child) return;
        _state->child->stopReading();
        try {
            _state->child->kill();
        } catch (const std::exception&) {
            // It ended in the meantime.
        }
    }

private:
    std::shared_ptr<ExchangeState> _state;
};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isHttpAddress(std::string_view url) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (startsWithIgnoringCase(url, scheme)) {
            const std::string_view rest = url.substr(scheme.size());
            return !rest.empty() && rest.find_first_of("/?#") != 0;
        }
    }
    return false;
}

ChildHttpClient::ChildHttpClient(ChildProcessLauncher& launcher, std::string program)
    : _launcher(launcher), _program(std::move(program)) {}

std::unique_ptr<HttpExchange> ChildHttpClient::get(const HttpRequest& request,
                                                   HttpResponseHandler& handler) {
    if (!isHttpAddress(request.url)) throw std::invalid_argument("Not an http(s) address");
    auto state = std::make_shared<ExchangeState>(
        ExchangeState{&handler, _launcher, _program, httpRequestLine(request)});
    // Should the child not take its request, the exchange goes and ends it unheard.
    auto exchange = std::make_unique<ChildHttpExchange>(state);
    start(state);
    return exchange;
}

}  // namespace lumivo
