#include "win32/winhttp_client.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "win32/dispatcher.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

constexpr DWORD kChunkSize = 64 * 1024;
// WinHTTP's own timeouts give the caller's time limits this much room, so that the caller's
// timer, not a transport error, ends an exchange that runs out of time.
constexpr std::chrono::milliseconds kTimeoutMargin{5000};
constexpr int kNoTimeout = -1;

// What an exchange shares with WinHTTP's threads and with the tasks they post. WinHTTP holds
// one reference, its request context, until it reports the request handle closing.
struct Transfer {
    Transfer(Dispatcher& loop, HttpResponseHandler& handler, HttpTimeLimits limits)
        : loop(loop), handler(&handler), limits(limits) {}

    Dispatcher& loop;
    // Set once the exchange has gone; read by WinHTTP's threads too, so that they post nothing
    // more for it.
    std::atomic<bool> cancelled{false};
    // UI thread only. The handler is null once the exchange has gone or has ended.
    HttpResponseHandler* handler;
    HINTERNET request = nullptr;
    HttpTimeLimits limits;
    std::vector<char> buffer = std::vector<char>(kChunkSize);
    // UI thread only: what the response declared and what of its body has arrived.
    std::optional<std::uint64_t> declaredLength;
    std::uint64_t received = 0;
};
using TransferRef = std::shared_ptr<Transfer>;

int timeoutFor(const std::optional<std::chrono::milliseconds>& limit) {
    if (!limit) return kNoTimeout;
    return static_cast<int>((*limit + kTimeoutMargin).count());
}

// Until the response has begun, the shorter of the two limits applies.
std::optional<std::chrono::milliseconds> limitUntilResponse(const HttpTimeLimits& limits) {
    if (limits.total && limits.untilResponse) return std::min(*limits.total, *limits.untilResponse);
    return limits.total ? limits.total : limits.untilResponse;
}

void setTimeouts(HINTERNET request, int timeout) {
    if (!winHttp().setTimeouts(request, timeout, timeout, timeout, timeout)) {
        throwWinHttpError("Cannot set the request's timeouts");
    }
}

void setUntilResponseTimeouts(HINTERNET request, const HttpTimeLimits& limits) {
    const int timeout = timeoutFor(limitUntilResponse(limits));
    setTimeouts(request, timeout);
    // Waiting for the headers has a limit of its own, 90 seconds unless told otherwise.
    DWORD headers = static_cast<DWORD>(timeout);
    if (!winHttp().setOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers,
                             sizeof headers)) {
        throwWinHttpError("Cannot set the response timeout");
    }
}

std::wstring headerLines(const HttpRequest& request) {
    std::wstring lines;
    for (const auto& [name, value] : request.headers) {
        lines += widen(name) + L": " + widen(value) + L"\r\n";
    }
    return lines;
}

int statusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!winHttp().queryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                                WINHTTP_NO_HEADER_INDEX)) {
        throwWinHttpError("Cannot read the response's status");
    }
    return static_cast<int>(status);
}

// None when the response declares no length (chunked, or up to the end of the connection) or
// one that is not a number.
std::optional<std::uint64_t> contentLengthOf(HINTERNET request) {
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (!winHttp().queryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                                text, &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    const std::string digits = narrow(text);
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return length;
}

// Empty when the response declares no type.
std::string contentTypeOf(HINTERNET request) {
    DWORD size = 0;
    winHttp().queryHeaders(request, WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX,
                           WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!winHttp().queryHeaders(request, WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX,
                                text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    text.resize(size / sizeof(wchar_t));  // the length without the terminating zero
    return narrow(text);
}

void fail(Transfer& transfer, std::exception_ptr error) {
    if (HttpResponseHandler* handler = std::exchange(transfer.handler, nullptr)) {
        handler->onFailure(error);
    }
}

void failWith(Transfer& transfer, const char* step, DWORD code) {
    try {
        throwWinHttpError(step, code);
    } catch (...) {
        fail(transfer, std::current_exception());
    }
}

bool alive(const Transfer& transfer) { return transfer.handler && !transfer.cancelled; }

// WinHTTP reports the end of a body whose connection closed early like any other end: a body
// shorter than its declared length is a broken transfer, not a complete one.
void onEndOfBody(Transfer& transfer) {
    if (transfer.declaredLength && transfer.received < *transfer.declaredLength) {
        fail(transfer, std::make_exception_ptr(std::runtime_error(
                           "The response ended after " + std::to_string(transfer.received) +
                           " of its " + std::to_string(*transfer.declaredLength) + " bytes")));
        return;
    }
    std::exchange(transfer.handler, nullptr)->onComplete();
}

// The steps on the UI thread. The handler may end the exchange from inside any call.

// Asks for what has arrived so far: reading a whole buffer at once may wait for it to fill.
void readNext(Transfer& transfer) {
    if (!winHttp().queryDataAvailable(transfer.request, nullptr)) {
        failWith(transfer, "Cannot read the response", ::GetLastError());
    }
}

void onDataAvailable(Transfer& transfer, DWORD available) {
    if (available == 0) {
        onEndOfBody(transfer);
        return;
    }
    const DWORD wanted = std::min(available, kChunkSize);
    if (!winHttp().readData(transfer.request, transfer.buffer.data(), wanted, nullptr)) {
        failWith(transfer, "Cannot read the response", ::GetLastError());
    }
}

void receiveResponse(Transfer& transfer) {
    if (!winHttp().receiveResponse(transfer.request, nullptr)) {
        failWith(transfer, "Cannot receive the response", ::GetLastError());
    }
}

void onHeaders(Transfer& transfer) {
    HttpResponseHead head;
    try {
        head.status = statusOf(transfer.request);
        head.contentLength = contentLengthOf(transfer.request);
        head.contentType = contentTypeOf(transfer.request);
        transfer.declaredLength = head.contentLength;
        // A body without a time limit may take as long as it takes, however slow the line.
        if (!transfer.limits.total) setTimeouts(transfer.request, kNoTimeout);
    } catch (...) {
        fail(transfer, std::current_exception());
        return;
    }
    transfer.handler->onResponse(head);
    if (alive(transfer)) readNext(transfer);
}

void onRead(Transfer& transfer, DWORD length) {
    if (length == 0) {
        onEndOfBody(transfer);
        return;
    }
    std::string_view bytes(transfer.buffer.data(), length);
    // Bytes beyond the declared length are not the body; Wine's WinHTTP hands them on at times.
    if (transfer.declaredLength) {
        bytes = bytes.substr(0, *transfer.declaredLength - transfer.received);
    }
    transfer.received += bytes.size();
    if (!bytes.empty()) transfer.handler->onBodyChunk(bytes);
    if (!alive(transfer)) return;
    if (transfer.declaredLength && transfer.received == *transfer.declaredLength) {
        onEndOfBody(transfer);
        return;
    }
    readNext(transfer);
}

const char* stepOf(DWORD_PTR api) {
    switch (api) {
        case API_SEND_REQUEST:
            return "Cannot send the request";
        case API_RECEIVE_RESPONSE:
            return "Cannot receive the response";
        case API_QUERY_DATA_AVAILABLE:
        case API_READ_DATA:
            return "Cannot read the response";
        default:
            return "The request failed";
    }
}

void post(const TransferRef& transfer, std::function<void(Transfer&)> step) {
    try {
        transfer->loop.post([transfer, step = std::move(step)] {
            if (alive(*transfer)) step(*transfer);
        });
    } catch (...) {
        // Nowhere to report from WinHTTP's thread; the caller's time limit ends the exchange.
    }
}

// Called on WinHTTP's threads, and at times from inside WinHTTP calls on the UI thread.
void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    if (context == 0) return;
    auto* reference = reinterpret_cast<TransferRef*>(context);
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        delete reference;  // the last call for this request
        return;
    }
    const TransferRef transfer = *reference;
    if (transfer->cancelled) return;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            post(transfer, receiveResponse);
            break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            post(transfer, onHeaders);
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
            const DWORD available = *static_cast<const DWORD*>(info);
            post(transfer, [available](Transfer& t) { onDataAvailable(t, available); });
            break;
        }
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            post(transfer, [length](Transfer& t) { onRead(t, length); });
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
            const DWORD_PTR api = result->dwResult;
            const DWORD error = result->dwError;
            post(transfer, [api, error](Transfer& t) { failWith(t, stepOf(api), error); });
            break;
        }
        default:
            break;
    }
}

class WinHttpExchange final : public HttpExchange {
public:
    WinHttpExchange(TransferRef transfer, UniqueInternet connection, UniqueInternet request)
        : _transfer(std::move(transfer)),
          _connection(std::move(connection)),
          _request(std::move(request)) {}

    ~WinHttpExchange() override {
        _transfer->cancelled = true;
        _transfer->handler = nullptr;
        // WinHTTP aborts what is pending and lets go of the transfer once it reports the
        // request handle closing.
        _request.reset();
        _connection.reset();
    }

private:
    TransferRef _transfer;
    UniqueInternet _connection;
    UniqueInternet _request;
};

}  // namespace

WinHttpClient::WinHttpClient(Dispatcher& loop) : _loop(loop) {}

WinHttpClient::~WinHttpClient() = default;

HINTERNET WinHttpClient::_session() {
    if (_openSession) return _openSession.get();
    // No agent: the caller's headers name it. The system's proxy settings apply.
    UniqueInternet session(winHttp().open(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                          WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                          WINHTTP_FLAG_ASYNC));
    if (!session) throwWinHttpError("Cannot open a WinHTTP session");
    const DWORD notifications =
        WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
    if (winHttp().setStatusCallback(session.get(), onStatus, notifications, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
        throwWinHttpError("Cannot follow WinHTTP's progress");
    }
    _openSession = std::move(session);
    return _openSession.get();
}

std::unique_ptr<HttpExchange> WinHttpClient::get(const HttpRequest& request,
                                                 HttpResponseHandler& handler) {
    const HttpTarget target = crackHttpUrl(request.url);
    const HINTERNET session = _session();
    UniqueInternet connection(winHttp().connect(session, target.host.c_str(), target.port, 0));
    if (!connection) throwWinHttpError("Cannot connect");
    UniqueInternet requestHandle(winHttp().openRequest(
        connection.get(), L"GET", target.pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!requestHandle) throwWinHttpError("Cannot open the request");
    setUntilResponseTimeouts(requestHandle.get(), request.limits);
    const std::wstring headers = headerLines(request);
    if (!headers.empty() &&
        !winHttp().addRequestHeaders(requestHandle.get(), headers.c_str(),
                                     static_cast<DWORD>(headers.size()),
                                     WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        throwWinHttpError("Cannot set the request's headers");
    }

    auto transfer = std::make_shared<Transfer>(_loop, handler, request.limits);
    transfer->request = requestHandle.get();
    auto* context = new TransferRef(transfer);
    const auto contextValue = reinterpret_cast<DWORD_PTR>(context);
    if (!winHttp().setOption(requestHandle.get(), WINHTTP_OPTION_CONTEXT_VALUE,
                             const_cast<DWORD_PTR*>(&contextValue), sizeof contextValue)) {
        const DWORD code = ::GetLastError();
        delete context;
        throwWinHttpError("Cannot set the request's context", code);
    }
    // From here on WinHTTP owns the context: closing the request hands it back.
    auto exchange = std::make_unique<WinHttpExchange>(transfer, std::move(connection),
                                                      std::move(requestHandle));
    if (!winHttp().sendRequest(transfer->request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                               WINHTTP_NO_REQUEST_DATA, 0, 0, contextValue)) {
        throwWinHttpError("Cannot send the request");
    }
    return exchange;
}

}  // namespace lumivo::win32
