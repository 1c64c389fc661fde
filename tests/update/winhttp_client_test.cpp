/*
 * Runs one set of HttpClient tests twice, once with WinHttpClient in this process and once through
 * a child process. A test starts a request to the loopback server with get(), pumps the loop so
 * that events can arrive, and then reads what the Recorder noted. The Recorder also owns the
 * exchange, so resetting that pointer is how a test ends a request early. A test that makes
 * several successful requests needs a fresh Recorder for each, because get() expects an event
 * count of zero.
 */
#include "win32/winhttp_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/error_text.h"
#include "support/program_http_client.h"
#include "update/test_server.h"
#include "win32/dispatcher.h"
#include "win32/message_pump.h"

namespace lumivo::win32 {
namespace {

using namespace std::chrono_literals;
using lumivo::testing::testServer;
using testing::pumpFor;
using testing::pumpUntil;

// The bytes the server's /length and /chunked routes send: byte i is i mod 251.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // 251 does not divide 64 KiB, so blocks of that size start with different bytes: byte 65536 is
    // 25, not 0. A lost, repeated or swapped block therefore changes the result.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// Notes every event; can end the exchange from inside one.
class Recorder final : public HttpResponseHandler {
public:
    void onResponse(const HttpResponseHead& head) override {
        ++events;
        this->head = head;
    }
    void onBodyChunk(std::string_view bytes) override {
        ++events;
        ++chunks;
        // The view does not own its bytes, so they are copied before the call returns.
        body.append(bytes);
        // Destroys the exchange while it is still delivering this chunk, the hardest moment for a
        // client to be cancelled. It comes last so that the chunk is already counted and stored.
        if (dropAfterFirstChunk) exchange.reset();
    }
    void onComplete() override {
        ++events;
        complete = true;
    }
    void onFailure(std::exception_ptr error) override {
        ++events;
        failure = lumivo::testing::whatOf(error);
    }
    // Stays false after a cancelled exchange, which reports neither completion nor failure.
    bool finished() const { return complete || failure.has_value(); }

    std::unique_ptr<HttpExchange> exchange;
    std::optional<HttpResponseHead> head;
    std::string body;
    int chunks = 0;
    int events = 0;
    bool complete = false;
    std::optional<std::string> failure;
    bool dropAfterFirstChunk = false;
};

// The same contract in this process and through the child that the program uses.
enum class Where { inProcess, inAChild };

class WinHttpClientTest : public ::testing::TestWithParam<Where> {
protected:
    void get(const std::string& path, HttpTimeLimits limits = {}) {
        HttpRequest request{testServer() + path, {{"User-Agent", "Lumivo/1.5.3"}}, limits};
        // The exchange is stored only once get() has returned. An event delivered before that
        // would find the pointer still empty, and dropAfterFirstChunk would then have nothing to
        // reset.
        recorder.exchange = client().get(request, recorder);
        EXPECT_EQ(recorder.events, 0) << "nothing is delivered from inside get()";
    }
    void finish() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests check
        // the outcome themselves afterwards.
        ASSERT_TRUE(pumpUntil([&] { return recorder.finished(); }, 10s));
    }

    HttpClient& client() {
        if (GetParam() == Where::inProcess) return inProcess;
        return inAChild.client;
    }

    // Both clients are built on the loop, so it is declared first. The recorder is last and thus
    // destroyed first, which ends a pending exchange while its client and the loop still exist.
    Dispatcher loop;
    WinHttpClient inProcess{loop};
    lumivo::testing::ProgramHttpClient inAChild{loop};
    Recorder recorder;
};

INSTANTIATE_TEST_SUITE_P(Clients, WinHttpClientTest,
                         ::testing::Values(Where::inProcess, Where::inAChild),
                         [](const auto& info) {
                             return info.param == Where::inProcess ? "InProcess" : "InAChild";
                         });

TEST_P(WinHttpClientTest, DeliversStatusAndBodyOfEveryAnswer) {
    const struct {
        const char* path;
        int status;
        std::string body;
    } cases[] = {
        {"/status/200", 200, "status 200"},
        {"/status/404", 404, "status 404"},
        {"/status/500", 500, "status 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Drops the previous exchange and sets the counters back to zero.
        recorder = Recorder();
        get(c.path);
        finish();
        ASSERT_TRUE(recorder.head);
        EXPECT_EQ(recorder.head->status, c.status);
        EXPECT_EQ(recorder.head->contentLength, c.body.size());
        EXPECT_EQ(recorder.head->contentType, "text/plain");
        EXPECT_EQ(recorder.body, c.body);
        EXPECT_TRUE(recorder.complete);
    }
}

TEST_P(WinHttpClientTest, StreamsLargeBodiesInOrderWithAndWithoutADeclaredLength) {
    constexpr std::size_t kSize = 300'000;  // several reads of the client's 64 KiB
    for (const char* route : {"/length/", "/chunked/"}) {
        SCOPED_TRACE(route);
        recorder = Recorder();
        get(route + std::to_string(kSize));
        finish();
        ASSERT_TRUE(recorder.complete) << recorder.failure.value_or("");
        const bool declared = std::string(route) == "/length/";
        EXPECT_EQ(recorder.head->contentLength,
                  declared ? std::optional<std::uint64_t>(kSize) : std::nullopt);
        EXPECT_EQ(recorder.head->contentType, "application/octet-stream");
        // 300,000 bytes are more than four times 64 KiB, so a single chunk would mean that the
        // body was collected first rather than streamed.
        EXPECT_GT(recorder.chunks, 1);
        // Compared inside EXPECT_TRUE so that a mismatch prints the size received, not 300,000
        // bytes of binary data.
        EXPECT_TRUE(recorder.body == pattern(kSize)) << "received " << recorder.body.size();
    }
}

TEST_P(WinHttpClientTest, SendsTheCallersUserAgentAsTheOnlyOne) {
    get("/headers");
    finish();
    const auto headers = nlohmann::json::parse(recorder.body);
    int agents = 0;
    // The server answers with a list of name and value pairs. Unlike an object with names as keys,
    // it keeps duplicates, so a second User-Agent would be counted.
    for (const auto& header : headers) {
        if (header[0] == "User-Agent") {
            ++agents;
            EXPECT_EQ(header[1], "Lumivo/1.5.3");
        }
    }
    EXPECT_EQ(agents, 1);
}

TEST_P(WinHttpClientTest, EndingTheExchangeInsideAChunkStopsEverything) {
    recorder.dropAfterFirstChunk = true;
    get("/chunked/300000");
    ASSERT_TRUE(pumpUntil([&] { return recorder.chunks == 1; }, 10s));
    // Most of the 300,000 bytes are still to come at this point, so half a second of pumping would
    // let a further chunk, completion or failure show itself.
    pumpFor(500ms);
    EXPECT_EQ(recorder.chunks, 1);
    EXPECT_FALSE(recorder.finished());
}

TEST_P(WinHttpClientTest, DroppingAnExchangeThatWaitsForTheServerCancelsIt) {
    get("/silent");
    // Gives the request time to reach the server, so that the reset hits an exchange that is
    // waiting for an answer.
    pumpFor(300ms);
    recorder.exchange.reset();
    pumpFor(500ms);
    // Zero events also rules out onFailure: cancelling is silent.
    EXPECT_EQ(recorder.events, 0);
}

TEST_P(WinHttpClientTest, ARefusedConnectionIsAFailureNamingTheStep) {
    // Built by hand because the fixture's get() puts the test server's address in front. Nothing
    // is expected to listen on port 1, so the connection is refused.
    HttpRequest request{"http://127.0.0.1:1/x", {}, {}};
    recorder.exchange = client().get(request, recorder);
    EXPECT_EQ(recorder.events, 0);
    finish();
    ASSERT_TRUE(recorder.failure);
    // rfind with position 0 can only match at the start, which makes it a prefix test; the detail
    // in the brackets is left open.
    EXPECT_EQ(recorder.failure->rfind("Cannot send the request (", 0), 0u) << *recorder.failure;
    EXPECT_FALSE(recorder.head);
}

TEST_P(WinHttpClientTest, AnAddressThatIsNotHttpDoesNotStart) {
    for (const char* url : {"", "not a url", "ftp://127.0.0.1/x", "file:///C:/x"}) {
        SCOPED_TRACE(url);
        // A bad address is thrown to the caller at once instead of going to onFailure, and through
        // the child process as well.
        EXPECT_THROW(client().get(HttpRequest{url, {}, {}}, recorder), std::invalid_argument);
    }
}

}  // namespace
}  // namespace lumivo::win32
