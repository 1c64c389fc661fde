#include "app/http_child.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "core/http/http_child_lines.h"
#include "win32/dispatcher.h"
#include "win32/standard_streams.h"
#include "win32/winhttp_client.h"

namespace lumivo {

namespace {

// The request is one short line; more than this is not one the program wrote.
constexpr std::size_t kRequestLimit = 64 * 1024;

// Hands every event of the exchange to the standard output, one line each, at once: the
// program reads them as they come. Once the program has stopped listening nothing more is
// written and the child ends.
class EventWriter final : public HttpResponseHandler {
public:
    bool finished() const { return _finished; }
    bool heard() const { return _heard; }

    void fail(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            _end(httpFailureLine(e.what()));
        } catch (...) {
            _end(httpFailureLine("Unknown error"));
        }
    }

private:
    void onResponse(const HttpResponseHead& head) override { _write(httpHeadLine(head)); }
    void onBodyChunk(std::string_view bytes) override { _write(httpBodyLine(bytes)); }
    void onComplete() override { _end(httpCompleteLine()); }
    void onFailure(std::exception_ptr error) override { fail(error); }

    void _end(const std::string& line) {
        _write(line);
        _finished = true;
    }

    void _write(const std::string& line) {
        if (!_heard) return;
        _heard = win32::writeOutputLine(line);
        if (!_heard) _finished = true;
    }

    bool _finished = false;
    bool _heard = true;
};

void runLoopUntil(const EventWriter& writer) {
    MSG message;
    while (!writer.finished() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace

int runHttpChild() {
    EventWriter writer;
    try {
        const HttpRequest request =
            parseHttpRequestLine(win32::readInputLine(kRequestLimit).value_or(""));
        // A download has no time limit of its own: without its parent it must not run on.
        win32::endWhenInputCloses();
        win32::Dispatcher loop;
        loop.onTaskError = [&writer](std::exception_ptr error) { writer.fail(error); };
        win32::WinHttpClient client(loop);
        const std::unique_ptr<HttpExchange> exchange = client.get(request, writer);
        runLoopUntil(writer);
    } catch (...) {
        writer.fail(std::current_exception());
    }
    return writer.heard() ? 0 : 1;
}

}  // namespace lumivo
