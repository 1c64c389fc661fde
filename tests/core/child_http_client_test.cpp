// The exchange with the child that makes a GET: what travels through its pipes, and how its
// events, its end and the end of the exchange reach the handler.
#include "core/http/child_http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/http/http_child_lines.h"
#include "support/error_text.h"
#include "support/fake_child_processes.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;

// The three requests set one limit, then the other, then neither, so a limit that is not set must
// come back unset and the two must not be swapped.
TEST(HttpChildLines, RequestsTravelUnchanged) {
    const HttpRequest requests[] = {
        {"https://lumivo.example/lumivo/latest.json", {{"User-Agent", "Lumivo/1.5.3"}}, {8s, {}}},
        {"http://127.0.0.1:8080/p?q=1", {{"A", "1"}, {"B", "two words"}}, {{}, 30s}},
        {"http://h/x", {}, {}},
    };
    for (const HttpRequest& request : requests) {
        SCOPED_TRACE(request.url);
        const std::string line = httpRequestLine(request);
        // The request is sent as one line, so a line break inside it would cut it in two for the
        // reader.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        const HttpRequest back = parseHttpRequestLine(line);
        EXPECT_EQ(back.url, request.url);
        EXPECT_EQ(back.headers, request.headers);
        EXPECT_EQ(back.limits.total, request.limits.total);
        EXPECT_EQ(back.limits.untilResponse, request.limits.untilResponse);
    }
}

// Body bytes may be anything, including zero, CR, LF and values above 127, so all 256 byte values
// go through one body line.
TEST(HttpChildLines, EveryEventTravelsOnOneLineUnchanged) {
    std::string everyByte;
    for (int value = 0; value < 256; ++value) everyByte += static_cast<char>(value);

    const HttpChildEvent head = parseHttpChildLine(httpHeadLine({200, 1234, "text/plain"}));
    EXPECT_EQ(head.kind, HttpChildEvent::Kind::head);
    EXPECT_EQ(head.head.status, 200);
    EXPECT_EQ(head.head.contentLength, 1234u);
    EXPECT_EQ(head.head.contentType, "text/plain");
    // An unknown length has to stay distinct from a length of 0, which would announce an empty
    // body.
    EXPECT_EQ(parseHttpChildLine(httpHeadLine({404, {}, ""})).head.contentLength, std::nullopt);

    const std::string bodyLine = httpBodyLine(everyByte);
    // The bytes 10 and 13 are in the input, so this holds only if the body is encoded and not
    // copied into the line.
    EXPECT_EQ(bodyLine.find_first_of("\r\n"), std::string::npos);
    const HttpChildEvent body = parseHttpChildLine(bodyLine);
    EXPECT_EQ(body.kind, HttpChildEvent::Kind::body);
    EXPECT_EQ(body.text, everyByte);

    EXPECT_EQ(parseHttpChildLine(httpCompleteLine()).kind, HttpChildEvent::Kind::complete);

    // A failure is a message for people and not data, so it may change on the way: CR and LF each
    // become a space, which is why two spaces are expected here.
    const HttpChildEvent failure = parseHttpChildLine(httpFailureLine("Cannot\r\nsend (12029)"));
    EXPECT_EQ(failure.kind, HttpChildEvent::Kind::failure);
    EXPECT_EQ(failure.text, "Cannot  send (12029)");
}

// A broken line must give std::invalid_argument whichever part is wrong, so a caller has one type
// to catch. The body lines show how strict the format is: a lone digit, a letter that is no hex
// digit and upper-case digits are refused. "done " fails for its trailing space, and the head
// lines for broken JSON, JSON of the wrong kind and a status that is text.
TEST(HttpChildLines, LinesThatTheChildDidNotWriteAreRefused) {
    for (const char* line : {"", "hello", "done ", "body 0", "body 0g", "body AB", "head {",
                             "head []", "head {\"status\":\"x\",\"length\":null,\"type\":\"\"}"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(parseHttpChildLine(line), std::invalid_argument);
    }
    for (const char* line : {"", "{", "[]", "{\"url\":1,\"headers\":[]}"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(parseHttpRequestLine(line), std::invalid_argument);
    }
}

// Notes every event; can end the exchange from inside one.
struct Recorder final : HttpResponseHandler {
    void onResponse(const HttpResponseHead& h) override {
        events.push_back("head " + std::to_string(h.status));
    }
    // The bytes are copied into the event before the exchange is dropped, because the view may
    // point into memory that goes with it.
    void onBodyChunk(std::string_view bytes) override {
        events.push_back("body " + std::string(bytes));
        // Destroys the exchange while its own call to this handler is still running, so the code
        // that made the call must not touch the exchange once this returns.
        if (dropInsideChunk) exchange.reset();
    }
    void onComplete() override { events.push_back("complete"); }
    void onFailure(std::exception_ptr error) override {
        events.push_back("failure " + testing::whatOf(error));
    }

    // Owns the running exchange: resetting or replacing it ends that exchange, and the handler
    // must hear nothing from it afterwards.
    std::unique_ptr<HttpExchange> exchange;
    std::vector<std::string> events;
    bool dropInsideChunk = false;
};

constexpr const char* kProgram = "C:\\Program Files\\Lumivo\\Lumivo.exe";

// Runs the client against fake processes on a hand-driven loop, so no real child is started and a
// test decides when each line, each end and each posted task happens. The members depend on those
// declared above them, and `recorder` comes last so that its exchange is destroyed while the
// client and the processes still exist.
class ChildHttpClientTest : public ::testing::Test {
protected:
    // Starts a GET and returns the child made for it, which relies on `get` starting the child
    // before it returns. A second call replaces the exchange of the first.
    testing::FakeChildProcesses::Process& start(const std::string& url = "http://h/x") {
        recorder.exchange = client.get({url, {{"User-Agent", "Lumivo"}}, {8s, {}}}, recorder);
        return *children.processes.back();
    }

    testing::ManualClock clock;
    testing::ManualScheduler loop{clock};
    testing::FakeChildProcesses children{loop};
    ChildHttpClient client{children, kProgram};
    Recorder recorder;
};

TEST_F(ChildHttpClientTest, TheProgramItselfIsStartedWithTheRequestAndItsEventsReachTheHandler) {
    auto& child = start();
    EXPECT_EQ(child.program, kProgram);
    // The switch is the sole argument; the address and headers go through the child's input
    // instead.
    EXPECT_EQ(child.arguments, std::vector<std::string>{ChildHttpClient::kHttpChildSwitch});
    ASSERT_EQ(child.input.size(), 1u);
    EXPECT_EQ(parseHttpRequestLine(child.input[0]).url, "http://h/x");
    EXPECT_TRUE(recorder.events.empty());

    child.say(httpHeadLine({200, 2, "text/plain"}));
    child.say(httpBodyLine("ok"));
    child.say(httpCompleteLine());
    // The end comes after the complete line, so it must add no event of its own.
    child.end(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"head 200", "body ok", "complete"}));
    recorder.exchange.reset();
    EXPECT_FALSE(child.killed) << "a child whose exchange ended ends on its own";
}

// In the first and third case the exchange is already over when the late body line and the exit
// code 3 arrive, and both must be ignored. In the second the head has been heard but no complete
// line, so the end itself is the failure and its text carries the exit code. Because a line had
// arrived, that child is not started again.
TEST_F(ChildHttpClientTest, TheChildsFailureOrEarlyEndOrABadLineEndsTheExchangeOnce) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string failure;
    } cases[] = {
        {"its failure",
         {httpFailureLine("Cannot send the request (12029)"), httpBodyLine("late")},
         "failure Cannot send the request (12029)"},
        {"an end without an answer",
         {httpHeadLine({200, {}, ""})},
         "failure The HTTP exchange ended without an answer (exit code 3)"},
        {"a line it did not write",
         {"garbage", httpBodyLine("late")},
         "failure Not an HTTP exchange line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.events.clear();
        auto& child = start();
        for (const auto& line : c.lines) child.say(line);
        child.end(3);
        ASSERT_FALSE(recorder.events.empty());
        // Looking at the last event shows that nothing follows the failure, and the count shows
        // that it came once.
        EXPECT_EQ(recorder.events.back(), c.failure);
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), c.failure), 1);
    }
}

// A new process now and then dies as it starts: a child that ends before a word is started once
// more with the same request, and only a second silent end fails the exchange.
TEST_F(ChildHttpClientTest, AChildThatEndsSilentlyIsStartedOnceMore) {
    auto& first = start();
    first.end(1359);
    // Lets a restart that was queued on the loop happen before the processes are counted.
    loop.runPosted();
    ASSERT_EQ(children.processes.size(), 2u);
    auto& second = *children.processes.back();
    // The second child must get the very same request line, and the handler must not notice the
    // first attempt.
    EXPECT_EQ(second.input, first.input);
    EXPECT_TRUE(recorder.events.empty());
    second.say(httpHeadLine({200, {}, ""}));
    second.say(httpCompleteLine());
    second.end(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"head 200", "complete"}));

    // The retry is counted for each exchange: the one above used its second start, yet a new
    // exchange gets its own. With both starts silent, the total is the two processes from above
    // plus two more.
    recorder.events.clear();
    start().end(1359);
    loop.runPosted();
    children.processes.back()->end(1359);
    loop.runPosted();
    EXPECT_EQ(children.processes.size(), 4u) << "two starts, no third";
    EXPECT_EQ(recorder.events, std::vector<std::string>{
                                   "failure The HTTP exchange ended without an answer (exit code "
                                   "1359)"});
}

TEST_F(ChildHttpClientTest, EndingTheExchangeEndsItsChildAndTheHandlerHearsNothingMore) {
    auto& child = start();
    child.say(httpHeadLine({200, {}, ""}));
    recorder.exchange.reset();
    EXPECT_TRUE(child.killed);
    // Output can still arrive after the exchange was dropped, since the child's end is a separate
    // event. It must reach neither the handler nor the destroyed exchange.
    child.say(httpBodyLine("late"));
    loop.runPosted();
    EXPECT_TRUE(child.ended());
    EXPECT_EQ(recorder.events, std::vector<std::string>{"head 200"});

    recorder.events.clear();
    // Now the handler itself drops the exchange, in the middle of the first chunk, so "two" has
    // nowhere to go.
    recorder.dropInsideChunk = true;
    auto& second = start();
    second.say(httpBodyLine("one"));
    second.say(httpBodyLine("two"));
    loop.runPosted();
    EXPECT_TRUE(second.killed);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"body one"});
}

TEST_F(ChildHttpClientTest, AnAddressThatIsNotHttpStartsNoChild) {
    for (const char* url :
         {"", "not a url", "ftp://h/x", "file:///C:/x", "http://", "https:///x"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(client.get({url, {}, {}}, recorder), std::invalid_argument);
    }
    EXPECT_TRUE(children.processes.empty());
    // The scheme is matched in any case, and an address needs no path after the host.
    EXPECT_TRUE(isHttpAddress("HTTPS://Lumivo.example"));
}

TEST_F(ChildHttpClientTest, AChildThatCannotBeToldItsRequestIsEndedAndTheCallerHearsWhy) {
    children.processes.clear();
    // Starts the fake child as usual and then closes its input, so the start succeeds and it is
    // sending the request that fails.
    struct ClosedInput final : ChildProcessLauncher {
        testing::FakeChildProcesses& inner;
        explicit ClosedInput(testing::FakeChildProcesses& c) : inner(c) {}
        std::shared_ptr<ChildProcess> start(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            ChildProcessEvents events) override {
            auto process = inner.start(program, arguments, std::move(events));
            inner.processes.back()->inputClosed = true;
            return process;
        }
    } closedInput(children);
    ChildHttpClient closed(closedInput, kProgram);
    // The error is thrown to the caller of `get`, who has no exchange yet, and is not also
    // reported to the handler. The child is already running at that point and must be killed, or
    // it would wait for a request that never comes.
    EXPECT_THROW(closed.get({"http://h/x", {}, {}}, recorder), std::runtime_error);
    EXPECT_TRUE(children.processes.back()->killed);
    // Runs whatever the kill left on the loop: the end of this child must not turn into a late
    // failure event.
    loop.runPosted();
    EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
}  // namespace lumivo
